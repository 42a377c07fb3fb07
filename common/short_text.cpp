/*
 * Builds, cuts and searches the fixed-capacity text; the constructor fills the bytes through the
 * bounded Append, and Part through the constructor.
 */
#include "common/short_text.h"

#include <algorithm>

namespace common {

ShortText::ShortText(std::string_view text) { Append(text); }

ShortText ShortText::Repeat(std::uint8_t character, std::size_t count) {
  ShortText text;
  for (std::size_t i = 0; i < std::min(count, kCapacity); ++i) text.Append(character);
  return text;
}

ShortText ShortText::Part(long position, long count) const {
  if (position < 1) position = 1;
  if (count < 0) count = 0;
  const auto length = static_cast<long>(length_);
  if (position > length) return {};
  // Both ends count: length 5 from position 4 leaves 5 - 4 + 1 = 2. Limiting count by this avoids
  // a sum that could overflow.
  const long available = length - position + 1;
  return ShortText(View().substr(static_cast<std::size_t>(position - 1),
                                 static_cast<std::size_t>(std::min(count, available))));
}

std::size_t ShortText::Find(std::string_view needle) const {
  if (needle.empty()) return 0;
  const auto at = View().find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

void ShortText::Append(std::string_view text) {
  const std::size_t room = kCapacity - length_;
  const std::size_t take = std::min(room, text.size());
  std::copy_n(text.data(), take, bytes_.data() + length_);
  // take is at most room, so the new length stays within kCapacity and fits the byte.
  length_ = static_cast<std::uint8_t>(length_ + take);
}

}  // namespace common
