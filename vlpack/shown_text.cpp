/*
 * Makes text visible in two ways that meet in AppendShown: Quoted maps each byte through code page
 * 437, while VisibleHost decodes UTF-8 and escapes what does not decode.
 */
#include "vlpack/shown_text.h"

#include <cstdint>
#include <array>
#include <cstdio>

#include "platform/cp437.h"

namespace vlpack {
namespace {

constexpr char32_t kShownNul = 0x2400;  // ␀: the display's blank would hide it

void AppendEscape(std::string& out, std::uint32_t value) {
  // Room for the longest form: two prefix characters, eight hex digits and the NUL.
  std::array<char, 12> escape{};
  std::snprintf(escape.data(), escape.size(), value < 0x100 ? "\\x%02X" : "\\u%04X", value);
  out += escape.data();
}

// One character: the control bytes as their symbols.
void AppendShown(std::string& out, char32_t codePoint) {
  if (codePoint == 0) return platform::AppendUtf8(out, kShownNul);
  if (IsControlByte(codePoint))
    return platform::AppendUtf8(out, platform::Cp437ToUnicode(static_cast<std::uint8_t>(codePoint)));
  if (codePoint >= 0x80 && codePoint < 0xA0) return AppendEscape(out, codePoint);  // C1 controls
  platform::AppendUtf8(out, codePoint);
}

}  // namespace

std::string Quoted(std::string_view cp437) {
  std::string shown = "\"";
  for (const char byte : cp437) {
    const auto value = static_cast<std::uint8_t>(byte);
    // Control bytes go in as their numbers for AppendShown to replace; others are mapped first, so
    // byte 0x9B shows as a cent sign, not as a C1 escape.
    AppendShown(shown, IsControlByte(value) ? value : platform::Cp437ToUnicode(value));
  }
  return shown + "\"";
}

std::string QuotedHost(std::string_view text) { return "\"" + VisibleHost(text) + "\""; }

std::string VisibleHost(std::string_view text) {
  std::string shown;
  std::size_t position = 0;
  while (position < text.size()) {
    if (const auto codePoint = platform::DecodeUtf8(text, position)) {
      AppendShown(shown, *codePoint);
    } else {
      AppendEscape(shown, static_cast<std::uint8_t>(text[position]));
      // One byte at a time, so the loop always moves on and a good character after a stray byte
      // still shows.
      ++position;
    }
  }
  return shown;
}

}  // namespace vlpack
