#pragma once
#include "screen/text_screen.h"

// The full initial screen: the shaded background, the banner on row 25 and
// the framed "Installation of" box whose row 6 receives the product title.
void TitleScreen(TextScreen& screen);
