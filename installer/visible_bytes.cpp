/*
 * Copies text byte by byte, writing 0x7f and those below 0x20 as \x and two hex digits, so a tab
 * becomes \x09; bytes from 0x80 pass unchanged.
 */
#include "installer/visible_bytes.h"

#include <cstdint>

std::string VisibleBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      visible.push_back(c);
      continue;
    }
    visible += "\\x";
    visible.push_back(kHex[byte >> 4U]);
    visible.push_back(kHex[byte & 0x0fU]);
  }
  return visible;
}
