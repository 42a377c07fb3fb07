#pragma once
// How a terminal is sent colours: the 16 ANSI colours, 24-bit VGA colours
// (COLORTERM says truecolor or 24bit), or none at all (NO_COLOR: reverse
// video where a cell's background is the brighter colour).

namespace platform {

enum class Colours { kSixteen, kTrueColor, kNone };

}  // namespace platform
