#pragma once
// Cursor writing without the checks around it: the cell and cursor rules of
// WriteText, shared with the Ctrl-Break handling that writes "^C".

#include <string_view>

#include "screen/text_screen.h"

void WriteAtCursor(TextScreen& screen, std::string_view bytes);
// The cursor to the next row, scrolling the screen at the bottom.
void NextRow(TextScreen& screen);
