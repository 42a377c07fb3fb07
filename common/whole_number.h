#pragma once
// The conversion of a number's text into a 32-bit whole number, shared by
// the number reading of TextFile and the script's number keys.

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// Leading spaces, an optional sign, then decimal digits or "$" and hex
// digits filling the rest of the text. Decimal numbers must lie within the
// 32-bit signed range; hex numbers may have up to 8 significant digits and
// are taken as a two's-complement pattern ($FFFFFFFF is -1). Nothing when
// the text is no whole number (an empty text included).
std::optional<std::int32_t> ParseWholeNumberText(std::string_view text);

}  // namespace common
