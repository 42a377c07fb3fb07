/*
 * Converts between bytes of code page 437, code points and UTF-8, and builds the tables that
 * change case. On the way out each byte is looked up in the glyph table and its code point
 * encoded; on the way in a character is decoded first and then searched for in the same table, its
 * index being the byte. One table therefore serves both directions. Nothing here changes after
 * start-up, and a failed conversion is told by an empty optional.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// The glyph of every byte; 1-31 and 127 are the display's symbols, 0 the blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

// Several code points can give one byte: both U+000A and U+25D9 come back as 10. Going from a byte
// to its glyph and back returns the same byte, but going from a control character to a byte and
// then to its glyph gives the symbol.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  // ASCII has been answered above, so only the upper half is searched first: U+00E9 is found at
  // index 130, which is its byte.
  const auto* found = std::find(kGlyphs.begin() + 0x80, kGlyphs.end(), codePoint);
  if (found != kGlyphs.end()) return static_cast<std::uint8_t>(found - kGlyphs.begin());
  // Symbols shown for control bytes (like the section sign at 21) stand for those bytes.
  found = std::find(kGlyphs.begin() + 1, kGlyphs.begin() + 0x20, codePoint);
  if (found != kGlyphs.begin() + 0x20) return static_cast<std::uint8_t>(found - kGlyphs.begin());
  // The house symbol sits at index 127, between the two ranges searched above.
  if (codePoint == 0x2302) return 127;
  return std::nullopt;
}

// Encodes without checking, so the caller must pass a real character, neither a surrogate nor a
// value past 0x10FFFF. U+2588 takes the three-byte branch and becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The first byte is read before any length check, so position must lie inside the text. It moves
// only on success.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<std::uint8_t>(text[position]);
  std::size_t extra = 0;
  char32_t value = 0;
  if (lead < 0x80) { ++position; return lead; }
  if ((lead & 0xE0) == 0xC0) { extra = 1; value = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; value = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; value = lead & 0x07; }
  else return std::nullopt;
  // position + extra is the index of the sequence's last byte: with E2 at 0 and only two bytes of
  // text, 0 + 2 >= 2 refuses it before anything past the end is read.
  if (position + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<std::uint8_t>(text[position + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // The minimum is picked by the number of continuation bytes: C0 AF decodes to 0x2F, below 0x80,
  // and is refused, so a slash has one spelling only.
  if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  position += extra + 1;
  return value;
}

void AppendCp437AsUtf8(std::string& out, std::string_view bytes) {
  // Printable ASCII is the same in both, and most names are nothing else.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 32 && c < 127; })) {
    out += bytes;
    return;
  }
  // Control bytes come out as their symbols here, so a byte 10 in the text becomes U+25D9 and not
  // a line break.
  for (const char byte : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendCp437AsUtf8(out, bytes);
  return out;
}

// All or nothing: one bad character discards what was converted so far, while an empty text gives
// an empty string. The loop ends because every successful decode moves position by at least one.
std::optional<std::string> Utf8ToCp437(std::string_view text) {
  std::string out;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto codePoint = DecodeUtf8(text, position);
    if (!codePoint) return std::nullopt;
    const auto byte = UnicodeToCp437(*codePoint);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

namespace {

// The letters of code page 437 that have both cases in it: lower, upper.
constexpr std::array<std::array<std::uint8_t, 2>, 8> kCasePairs = {{
    {129, 154},  // ü Ü
    {132, 142},  // ä Ä
    {148, 153},  // ö Ö
    {130, 144},  // é É
    {134, 143},  // å Å
    {145, 146},  // æ Æ
    {135, 128},  // ç Ç
    {164, 165},  // ñ Ñ
}};

// Every byte's capital and small letter, worked out once from the pairs:
// names are upper-cased a byte at a time on every lookup.
constexpr std::array<std::uint8_t, 256> CaseTable(bool upper) {
  std::array<std::uint8_t, 256> table{};
  // Starting from every byte mapped to itself leaves digits, signs and letters without a partner
  // unchanged.
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<std::uint8_t>(byte);
  for (int letter = 'a'; letter <= 'z'; ++letter) {
    const auto small = static_cast<std::size_t>(letter);
    const std::size_t capital = small - 32;
    // Only one direction is filled in a call: for upper, entry 97 becomes 65; for lower, entry 65
    // becomes 97.
    table[upper ? small : capital] = static_cast<std::uint8_t>(upper ? capital : small);
  }
  for (const auto& pair : kCasePairs) table[upper ? pair[0] : pair[1]] = upper ? pair[1] : pair[0];
  return table;
}

}  // namespace

// The initialisers are constant expressions, so both tables are filled before any code runs, and
// initialisers of other globals can use them.
const std::array<std::uint8_t, 256> kCp437UpperOf = CaseTable(true);
const std::array<std::uint8_t, 256> kCp437LowerOf = CaseTable(false);

}  // namespace platform
