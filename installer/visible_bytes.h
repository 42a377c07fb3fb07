#pragma once
// Text for the user's terminal that came from elsewhere (a folder's name, an
// argument): its control bytes shown as \x1b and the like, so that none of
// them can move the cursor or change the terminal's modes.

#include <string>
#include <string_view>

std::string VisibleBytes(std::string_view text);
