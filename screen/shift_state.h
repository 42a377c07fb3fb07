#pragma once
#include "screen/text_screen.h"

// The keyboard's shift-state byte, asked afresh on every call.
bool ShiftDown(TextScreen& screen);
bool CtrlDown(TextScreen& screen);
bool AltDown(TextScreen& screen);
bool CapsLockOn(TextScreen& screen);
