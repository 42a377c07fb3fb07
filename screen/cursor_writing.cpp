/*
 * Puts bytes into the video cells at the cursor and moves it along, with bell, backspace, line
 * feed and return acting as controls. WriteAtCursor takes turns between runs of printable
 * characters, which end at the latest when the row is full, and single control bytes; both go down
 * a row through NextRow. Nothing here refreshes the display or checks for a break: WriteText does
 * both afterwards.
 */
#include "screen/cursor_writing.h"

#include <algorithm>

#include "screen/screen_geometry.h"

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kReturn = 13;

bool IsControl(std::uint8_t byte) {
  return byte == kBell || byte == kBackspace || byte == kLineFeed || byte == kReturn;
}

void ScrollUp(platform::VideoMemory& video, std::uint8_t attribute) {
  std::copy(video.cells.begin() + platform::kColumns, video.cells.end(), video.cells.begin());
  std::fill(video.cells.end() - platform::kColumns, video.cells.end(), platform::Cell{' ', attribute});
}

// A run of printable characters from the cell under the cursor on; the
// column counts in 8 bits, and the run ends once it passes the last. Returns how
// many characters it took.
std::size_t WriteRun(TextScreen& screen, std::string_view bytes) {
  platform::VideoMemory& video = screen.Pc.Video();
  const int base = video.cursorRow * platform::kColumns + video.cursorColumn;
  std::size_t taken = 0;
  while (taken < bytes.size() && !IsControl(static_cast<std::uint8_t>(bytes[taken]))) {
    const int index = base + static_cast<int>(taken);
    // SetCursor can place the cursor outside the screen; such characters fill no cell but still
    // count as taken and move the cursor.
    if (index < platform::kCells)
      video.cells[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>(bytes[taken]), screen.CurrentAttribute};
    ++taken;
    video.cursorColumn = static_cast<std::uint8_t>(video.cursorColumn + 1);
    if (video.cursorColumn > kLastCursorColumn) {
      video.cursorColumn = 0;
      NextRow(screen);
      break;
    }
  }
  return taken;
}

}  // namespace

void NextRow(TextScreen& screen) {
  platform::VideoMemory& video = screen.Pc.Video();
  const auto next = static_cast<std::uint8_t>(video.cursorRow + 1);
  // From row 24 next is 25, so the screen scrolls and the cursor stays on row 24.
  if (next > kLastCursorRow) {
    ScrollUp(video, screen.CurrentAttribute);
  } else {
    video.cursorRow = next;
  }
}

void WriteAtCursor(TextScreen& screen, std::string_view bytes) {
  platform::VideoMemory& video = screen.Pc.Video();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (!IsControl(byte)) {
      // The byte here is no control, so the run takes at least one character and the loop moves
      // on.
      at += WriteRun(screen, bytes.substr(at));
      continue;
    }
    if (byte == kBell) screen.Pc.Beep();
    // Backspace only moves the cursor, leaving the cell as it is, and stops at column 0.
    if (byte == kBackspace && video.cursorColumn > 0) --video.cursorColumn;
    if (byte == kLineFeed) NextRow(screen);
    if (byte == kReturn) video.cursorColumn = 0;
    ++at;
  }
}
