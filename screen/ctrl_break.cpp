/*
 * Acts on a pending break, writing through WriteAtCursor because WriteText would itself call
 * CheckBreak again.
 */
#include "screen/ctrl_break.h"

#include "screen/cursor_writing.h"

void CheckBreak(TextScreen& screen) {
  if (!screen.Pc.BreakRequested()) return;
  screen.Pc.EndByBreak([&screen](std::string_view text) { WriteAtCursor(screen, text); });
}
