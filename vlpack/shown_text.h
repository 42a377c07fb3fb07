#pragma once
// Names and texts from outside, as vlpack's messages show them: in double
// quotes, every control byte made visible as its code page 437 symbol, so
// that no name can move the cursor, clear the screen or retitle the
// terminal it is shown on.

#include <string>
#include <string_view>

namespace vlpack {

// The bytes (and code points) shown as symbols: 0 to 31 and 127.
constexpr bool IsControlByte(char32_t c) { return c < 32 || c == 127; }

// CP437 bytes (a script's text) shown as UTF-8.
std::string Quoted(std::string_view cp437);
// A host name or text (UTF-8, or any bytes) shown as UTF-8: the characters
// as they are, control characters as above, other control code points and
// bytes that are no UTF-8 as \x escapes.
std::string QuotedHost(std::string_view text);
// The same without the quotes, for a text within a message.
std::string VisibleHost(std::string_view text);

}  // namespace vlpack
