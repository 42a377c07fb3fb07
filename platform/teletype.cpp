#include "platform/teletype.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

std::size_t CursorIndex(const VideoMemory& video) {
  return static_cast<std::size_t>(video.cursorRow) * kColumns + video.cursorColumn;
}

void ScrollUp(VideoMemory& video, std::uint8_t fillAttribute) {
  std::copy(video.cells.begin() + kColumns, video.cells.end(), video.cells.begin());
  std::fill(video.cells.end() - kColumns, video.cells.end(), Cell{' ', fillAttribute});
}

// The row counts as an 8-bit number: from 24 (or above, when it was set off
// the screen and wraps back to 0 at 255) the screen scrolls instead.
void NextRow(VideoMemory& video) {
  const auto next = static_cast<std::uint8_t>(video.cursorRow + 1u);
  if (next < kRows) {
    video.cursorRow = next;
    return;
  }
  const std::size_t index = CursorIndex(video);
  const std::uint8_t fill = index < kCells ? video.cells[index].attribute : std::uint8_t{7};
  ScrollUp(video, fill);
}

void PutCharacter(VideoMemory& video, std::uint8_t byte) {
  const std::size_t index = CursorIndex(video);
  if (index < kCells) video.cells[index].character = byte;
  if (video.cursorColumn + 1 >= kColumns) {
    video.cursorColumn = 0;
    NextRow(video);
  } else {
    ++video.cursorColumn;
  }
}

}  // namespace

void TeletypeWrite(VideoMemory& video, std::uint8_t byte) {
  switch (byte) {
    case 7: ++video.beeps; break;
    case 8: if (video.cursorColumn > 0) --video.cursorColumn; break;
    case 10: NextRow(video); break;
    case 13: video.cursorColumn = 0; break;
    default: PutCharacter(video, byte); break;
  }
}

}  // namespace platform
