#pragma once
// ShortText: the installer's string, 0 to 255 single-byte characters in code
// page 437. Positions count from 1. Joining cuts to 255; storing into a
// smaller capacity keeps the first characters. Fixed storage, no heap, so it
// is cheap to copy around the per-file paths of a large installation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace common {

class ShortText {
 public:
  static constexpr std::size_t kCapacity = platform::kTextLength;

  constexpr ShortText() = default;
  // Keeps the first 255 bytes of the text.
  ShortText(std::string_view text);  // NOLINT(google-explicit-constructor): a text literal is a text
  ShortText(const char* text) : ShortText(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
  // One character repeated count times (count cut to 255).
  static ShortText Repeat(std::uint8_t character, std::size_t count);

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {bytes_.data(), length_}; }
  std::string Str() const { return std::string(View()); }

  // The byte at a position counted from 1 (1 to Length()); 0 for any other
  // position, so that Last() of the empty text is 0 and no read ever leaves
  // the text (one comparison: position 0 wraps to the largest size).
  std::uint8_t At(std::size_t position) const {
    return position - 1 < length_ ? static_cast<std::uint8_t>(bytes_[position - 1]) : std::uint8_t{0};
  }
  std::uint8_t Last() const { return At(length_); }

  // The part from a position for a count: a position below 1 counts as 1, a
  // position beyond the length gives the empty text, a negative count counts
  // as 0, and the part never runs past the end.
  ShortText Part(long position, long count) const;
  // The part from a position to the end.
  ShortText From(long position) const { return Part(position, static_cast<long>(kCapacity)); }
  // The first characters, as when stored into a variable of that capacity.
  ShortText Cut(std::size_t capacity) const { return Part(1, static_cast<long>(capacity)); }

  // Position of the first occurrence counted from 1; 0 when there is none or
  // when the searched-for text is empty.
  std::size_t Find(std::string_view needle) const;
  std::size_t Find(char needle) const { return Find(std::string_view(&needle, 1)); }
  bool Contains(std::string_view needle) const { return Find(needle) != 0; }
  bool StartsWith(std::string_view prefix) const { return View().starts_with(prefix); }

  // Appends as far as the capacity allows.
  void Append(std::string_view text);
  void Append(std::uint8_t character) { if (length_ < kCapacity) bytes_[length_++] = static_cast<char>(character); }
  void DropLast() { if (length_ > 0) --length_; }

  friend ShortText operator+(const ShortText& a, const ShortText& b) {
    ShortText joined = a;
    joined.Append(b.View());
    return joined;
  }
  // Bytes compared exactly, then the lengths.
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.View() == b.View(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const ShortText& a, const char* b) { return a.View() == std::string_view(b); }

 private:
  std::array<char, kCapacity> bytes_{};
  std::uint8_t length_ = 0;
};

}  // namespace common
