#pragma once
#include "common/short_text.h"
#include "screen/text_screen.h"

struct InputBoxResult {
  common::ShortText text;          // the edited text, 0 to 40 characters
  bool cancelled = false;  // left with Esc
};

// The framed box with a prompt and a 40-character edit field; returns on
// Enter or Esc and leaves the box on the screen.
InputBoxResult InputBox(TextScreen& screen, const common::ShortText& prompt);
