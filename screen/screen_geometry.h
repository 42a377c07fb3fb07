#pragma once
// Places on the 80-by-25 text screen the screens are laid out by.

#include "platform/video_memory.h"

// Texts are centred on this column (counted from 1).
inline constexpr int kCentreColumn = platform::kColumns / 2;
// The cursor's last column and row (counted from 0): writing past the one
// goes on at the next row, past the other scrolls.
inline constexpr int kLastCursorColumn = platform::kColumns - 1;
inline constexpr int kLastCursorRow = platform::kRows - 1;

// The banner's row: the screen's last (counted from 1).
inline constexpr int kBannerRow = platform::kRows;
// The width inside the title screen's frame.
inline constexpr int kTitleFrameWidth = 60;
// The cells shaded again from the start of row 13 once the input box has
// gone: 600, so that row 20 is covered only to column 40.
inline constexpr int kRepaintedCells = 600;
