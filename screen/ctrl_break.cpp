#include "screen/ctrl_break.h"

#include "screen/cursor_writing.h"

void CheckBreak(TextScreen& screen) {
  platform::Machine& machine = screen.Pc;
  if (!machine.BreakRequested()) return;
  machine.ClearBreak();
  machine.FlushKeys();
  WriteAtCursor(screen, "^C\r\n");
  machine.Refresh();
  machine.EndProcess(255);
}
