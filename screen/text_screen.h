#pragma once
// The text screen: cell writes, cursor writing with its wrap and scroll
// rules, the colours, the cursor, screen clearing and the two keyboard
// operations. Positions passed in are (column, row) counted from 1.

#include <cstdint>
#include <string_view>

#include "common/pending_io_status.h"
#include "common/short_text.h"
#include "platform/machine.h"

// The screen layer's state for a run.
struct TextScreen {
  TextScreen(platform::Machine& machine, common::PendingIoStatus& pendingIo);

  platform::Machine& Pc;
  common::PendingIoStatus& PendingIo;       // WriteText does nothing while a failure is pending
  std::uint8_t CurrentAttribute;    // the attribute under the cursor at start, bit 7 cleared
  std::uint8_t PendingExtendedKey = 0;
  bool ProgressFrameDrawn = false;  // the progress bar's frame, drawn once per run
};

void WriteAt(TextScreen& screen, std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
             std::uint8_t background, const common::ShortText& text);
void WriteText(TextScreen& screen, const common::ShortText& text);
void WriteText(TextScreen& screen, std::uint8_t character);
void SetCursor(TextScreen& screen, int column, int row);
void SetForeground(TextScreen& screen, std::uint8_t colour);
void SetBackground(TextScreen& screen, std::uint8_t colour);
void ClearScreen(TextScreen& screen);
// On a terminal that cannot draw, the run shows itself as plain lines: the
// title, the prompt with the text typed so far, each message. One of them.
void ShowAsLine(TextScreen& screen, std::string_view text);
bool KeyWaiting(TextScreen& screen);
std::uint8_t ReadKey(TextScreen& screen);
