#pragma once
// A second, deliberately plain reading of the installation script's rules,
// written straight over the file's bytes with no buffer: the fuzz targets
// compare the installer's buffered readers against it byte for byte. Where
// the two disagree one of them is wrong about the script format.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_limits.h"

namespace vlfuzz {

inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline std::uint32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return static_cast<std::uint32_t>(c - 'A' + 10);
}

// The whole-number rule: leading spaces, an optional sign, then decimal digits
// or "$" and hex digits filling the rest. Nothing when the text is no number.
inline std::optional<std::int32_t> ModelParse(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;
  if (hex) {
    std::uint32_t value = 0;
    int significant = 0;
    for (; i < text.size(); ++i) {
      if (!IsHexDigit(text[i])) return std::nullopt;
      if (significant > 0 || text[i] != '0') ++significant;
      if (significant > 8) return std::nullopt;
      value = (value << 4U) | HexValue(text[i]);
    }
    // Two's complement both ways: the pattern, then its negation, wrap around.
    if (negative) value = 0U - value;
    return static_cast<std::int32_t>(value);
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

enum class ModelSearch { kFound, kScriptEnded, kReadFailed };

// The script as the reading operations walk it: a position and the pending
// failure, nothing else.
struct ModelScript {
  std::string_view bytes;
  std::size_t pos = 0;
  std::uint16_t pending = 0;

  std::uint8_t At(std::size_t i) const { return static_cast<std::uint8_t>(bytes[i]); }
  bool LinesEnded() const { return pos >= bytes.size() || At(pos) == platform::kEndOfText; }

  // Passes the rest of the line, stopping in front of a byte 26, then its CR
  // and one LF right behind it.
  void SkipLine() {
    if (pending != 0) return;
    while (pos < bytes.size() && At(pos) != 13 && At(pos) != platform::kEndOfText) ++pos;
    if (pos < bytes.size() && At(pos) == 13) {
      ++pos;
      if (pos < bytes.size() && At(pos) == 10) ++pos;
    }
  }

  std::string ReadLine() {
    std::string line;
    if (pending != 0) return line;
    while (pos < bytes.size() && At(pos) != 13 && At(pos) != platform::kEndOfText &&
           line.size() < platform::kTextLength) line.push_back(bytes[pos++]);
    SkipLine();
    return line;
  }

  std::int32_t ReadNumber() {
    if (pending != 0) return 0;
    while (pos < bytes.size() && At(pos) <= 32 && At(pos) != platform::kEndOfText) ++pos;
    std::string token;
    while (pos < bytes.size() && At(pos) > 32 && token.size() < 32) token.push_back(bytes[pos++]);
    if (token.empty()) return 0;
    const auto value = ModelParse(token);
    if (!value) {
      pending = 106;  // and, with it pending, the skip below stays put
      return 0;
    }
    SkipLine();
    return *value;
  }

  ModelSearch SkipTo(std::string_view marker, std::string& line) {
    for (;;) {
      line = ReadLine();
      if (line.find(marker) != std::string::npos) return ModelSearch::kFound;
      if (pending != 0) return ModelSearch::kReadFailed;
      if (LinesEnded()) return ModelSearch::kScriptEnded;
    }
  }

  std::uint16_t ReadStatus() {
    const std::uint16_t was = pending;
    pending = 0;
    return was;
  }
};

}  // namespace vlfuzz
