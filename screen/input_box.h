#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/short_text.h"
#include "screen/text_screen.h"

struct InputBoxResult {
  common::ShortText text;          // the edited text, 0 to 40 characters
  bool cancelled = false;  // left with Esc
};

// The framed box with a prompt and a 40-character edit field; returns on
// Enter or Esc and leaves the box on the screen.
InputBoxResult InputBox(TextScreen& screen, const common::ShortText& prompt);

// Why a text typed ahead into the box (UTF-8, as a terminal sends it, its
// capitals typed with Shift) would not arrive whole in the field: it is
// empty, it holds a character that the key filter drops or that acts as a
// key (named), or it is longer than the field. Nothing when it would.
std::optional<std::string> TypedTextRefused(std::string_view typed);
