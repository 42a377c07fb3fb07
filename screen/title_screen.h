#pragma once
#include <string_view>

#include "screen/text_screen.h"

// The frame's heading, above the product title.
inline constexpr std::string_view kTitleHeading = "Installation of";

// The full initial screen: the shaded background, the banner on the last row and
// the framed "Installation of" box whose row 6 receives the product title.
void TitleScreen(TextScreen& screen);
