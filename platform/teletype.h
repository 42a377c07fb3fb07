#pragma once
// The console's teletype writes (CON and the empty file name): each byte at
// the cursor in video memory, as the PC's teletype output puts it there.

#include <cstdint>

#include "platform/video_memory.h"

namespace platform {

// Writes one byte. A character goes into the cell under the cursor, keeping
// that cell's attribute, and the cursor moves on, to column 0 of the next row
// after column 79. CR, LF, backspace (8) and bell (7) act as on the console:
// the bell only counts a beep. Moving below row 24 scrolls the screen up one
// row; the new bottom row is blank in the attribute of the cell under the
// cursor as it scrolls (column 0 after a wrap), as the teletype output does.
void TeletypeWrite(VideoMemory& video, std::uint8_t byte);

}  // namespace platform
