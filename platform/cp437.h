#pragma once
// Code page 437: the PC's character set. Every byte has a glyph; names on the
// host are UTF-8, so CP437 names round-trip both ways.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a byte (0 is shown as a blank by the display, 255 is U+00A0).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a character, if CP437 has it (ASCII maps to itself; the
// symbols of the control bytes map back to those bytes).
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes one UTF-8 character at position and moves past it; nothing (and
// position unchanged) for a malformed or incomplete sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& position);

std::string Cp437ToUtf8(std::string_view bytes);
// The same, appended to out in place.
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);
// Nothing when the text is not UTF-8 or holds a character CP437 lacks.
std::optional<std::string> Utf8ToCp437(std::string_view text);

// Upper case as DOS makes it for code page 437 (a-z and the accented
// letters that have capitals in it), and the other way: the lower-case
// letter of a capital that has one.
extern const std::array<std::uint8_t, 256> kCp437UpperOf;
extern const std::array<std::uint8_t, 256> kCp437LowerOf;
inline std::uint8_t Cp437Upper(std::uint8_t byte) { return kCp437UpperOf[byte]; }
inline std::uint8_t Cp437Lower(std::uint8_t byte) { return kCp437LowerOf[byte]; }

}  // namespace platform
