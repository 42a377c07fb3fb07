#pragma once
// Places on the 80-by-25 text screen the screens are laid out by.

#include "platform/video_memory.h"

// Texts are centred on this column (counted from 1).
inline constexpr int kCentreColumn = platform::kColumns / 2;
// The cursor's last column and row (counted from 0): writing past the one
// goes on at the next row, past the other scrolls.
inline constexpr int kLastCursorColumn = platform::kColumns - 1;
inline constexpr int kLastCursorRow = platform::kRows - 1;
