#pragma once
#include "common/short_text.h"
#include "screen/text_screen.h"

// The one-line message box on rows 13 to 16; does not wait for a key.
void MessageBox(TextScreen& screen, const common::ShortText& text);
