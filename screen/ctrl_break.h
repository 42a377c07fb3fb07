#pragma once
#include "screen/text_screen.h"

// Acts on a pending Ctrl-Break: the machine's end by it (exit code
// kBreakExitCode), with "^C" and a line end written at the cursor as the
// program's own text, in its colour.
void CheckBreak(TextScreen& screen);
