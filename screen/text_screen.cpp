/*
 * Gives the screens their writing, colours, cursor and keys on top of the machine. WriteAt stores
 * cells at a given place in given colours, while WriteText goes through the cursor and
 * CurrentAttribute, which SetForeground and SetBackground change one part at a time. Callers count
 * columns and rows from 1, the video memory from 0. WriteText and ReadKey also act on a pending
 * Ctrl-Break, so either may end the run.
 */
#include "screen/text_screen.h"

#include <algorithm>

#include "screen/ctrl_break.h"
#include "screen/cursor_writing.h"

namespace {
std::uint8_t AttributeUnderCursor(const platform::VideoMemory& video) {
  const int index = video.cursorRow * platform::kColumns + video.cursorColumn;
  return index < platform::kCells ? video.cells[static_cast<std::size_t>(index)].attribute : 7;
}
}  // namespace

// Starts with the colours already under the cursor, or 7 if it lies off the screen; the mask drops
// the blink bit.
TextScreen::TextScreen(platform::Machine& machine, common::PendingIoStatus& pendingIo)
    : Pc(machine),
      PendingIo(pendingIo),
      CurrentAttribute(static_cast<std::uint8_t>(AttributeUnderCursor(machine.Video()) & 0x7F)) {}

void WriteAt(TextScreen& screen, std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
             std::uint8_t background, const common::ShortText& text) {
  const auto attribute = static_cast<std::uint8_t>(foreground + 16 * background);
  platform::VideoMemory& video = screen.Pc.Video();
  // Column 13 of row 13 is cell 12 * 80 + 12 = 972. A text too long for its row runs on into the
  // next, and what falls outside the screen is dropped.
  const int start = (row - 1) * platform::kColumns + (column - 1);
  for (std::size_t i = 0; i < text.Length(); ++i) {
    const int index = start + static_cast<int>(i);
    if (index >= 0 && index < platform::kCells)
      video.cells[static_cast<std::size_t>(index)] = {text.At(i + 1), attribute};
  }
  screen.Pc.Refresh();
}

void WriteText(TextScreen& screen, const common::ShortText& text) {
  // While an I/O status is pending nothing is written, the cursor stays and no break is checked.
  if (screen.PendingIo.Pending()) return;
  WriteAtCursor(screen, text.View());
  screen.Pc.Refresh();
  CheckBreak(screen);
}

void WriteText(TextScreen& screen, std::uint8_t character) {
  WriteText(screen, common::ShortText::Repeat(character, 1));
}

void SetCursor(TextScreen& screen, int column, int row) {
  // Only the low 8 bits count; unsigned, so that any int wraps cleanly.
  platform::VideoMemory& video = screen.Pc.Video();
  // Column 1 is stored as 0, and column 0 wraps to 255.
  video.cursorColumn = static_cast<std::uint8_t>(static_cast<unsigned>(column) - 1u);
  video.cursorRow = static_cast<std::uint8_t>(static_cast<unsigned>(row) - 1u);
  screen.Pc.Refresh();
}

void SetForeground(TextScreen& screen, std::uint8_t colour) {
  const auto background = static_cast<std::uint8_t>(screen.CurrentAttribute & 0x70);
  // A colour above 15 sets the blink bit beside its low four bits: 20 on black gives 0x84. One up
  // to 15 clears it.
  const std::uint8_t blink = colour > 15 ? 0x80 : 0;
  screen.CurrentAttribute = static_cast<std::uint8_t>(background | (colour & 0x0F) | blink);
}

void SetBackground(TextScreen& screen, std::uint8_t colour) {
  const auto kept = static_cast<std::uint8_t>(screen.CurrentAttribute & 0x8F);
  // Three bits hold the background, so 10 becomes 2; the foreground and blink bits stay.
  screen.CurrentAttribute = static_cast<std::uint8_t>(kept | ((colour & 0x07) << 4));
}

void ClearScreen(TextScreen& screen) {
  platform::VideoMemory& video = screen.Pc.Video();
  // The cleared cells get attribute 7 whatever the current colours, and CurrentAttribute is not
  // changed.
  std::fill(video.cells.begin(), video.cells.end(), platform::Cell{' ', 7});
  video.cursorColumn = 0;
  video.cursorRow = 0;
  screen.Pc.Refresh();
}

void ShowAsLine(TextScreen& screen, std::string_view text) { screen.Pc.ShowLine(text); }

bool KeyWaiting(TextScreen& screen) { return screen.Pc.KeyWaiting(); }

std::uint8_t ReadKey(TextScreen& screen) {
  std::uint8_t key = 0;
  // The second half of an extended key goes out before any new keystroke is read.
  if (screen.PendingExtendedKey != 0) {
    key = screen.PendingExtendedKey;
    screen.PendingExtendedKey = 0;
  } else {
    const platform::KeyStroke stroke = screen.Pc.ReadKeyStroke();
    if (stroke.character != 0) {
      key = stroke.character;
    } else if (stroke.scan != 0) {
      // key stays 0 here, which tells the caller to read once more for the scan code.
      screen.PendingExtendedKey = stroke.scan;
    } else {
      key = 3;  // the keystroke Ctrl-Break leaves
    }
  }
  CheckBreak(screen);
  return key;
}
