#pragma once
#include "screen/text_screen.h"

// Acts on a pending Ctrl-Break: the request cleared, the keyboard emptied,
// "^C" and a line end written at the cursor, and the process ended with 255.
void CheckBreak(TextScreen& screen);
