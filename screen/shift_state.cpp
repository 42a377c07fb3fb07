/*
 * Tests the machine's shift state against a mask for each question; ShiftDown joins the bits of
 * both Shift keys, so either one is enough.
 */
#include "screen/shift_state.h"

#include "platform/keystroke.h"

namespace {
bool Held(TextScreen& screen, std::uint8_t bits) { return (screen.Pc.ShiftState() & bits) != 0; }
}  // namespace

bool ShiftDown(TextScreen& screen) { return Held(screen, platform::shift::kLeftShift | platform::shift::kRightShift); }
bool CtrlDown(TextScreen& screen) { return Held(screen, platform::shift::kCtrl); }
bool AltDown(TextScreen& screen) { return Held(screen, platform::shift::kAlt); }
bool CapsLockOn(TextScreen& screen) { return Held(screen, platform::shift::kCapsLock); }
