#pragma once
#include "screen/text_screen.h"

// The full initial screen: the shaded background, the banner on the last row and
// the framed "Installation of" box whose row 6 receives the product title.
void TitleScreen(TextScreen& screen);
