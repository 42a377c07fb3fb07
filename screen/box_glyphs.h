#pragma once
// The code page 437 glyphs the boxes are drawn with, and the framed lines.

#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace glyph {
inline constexpr std::uint8_t kTopLeft = 201;
inline constexpr std::uint8_t kHorizontal = 205;
inline constexpr std::uint8_t kTopRight = 187;
inline constexpr std::uint8_t kVertical = 186;
inline constexpr std::uint8_t kBottomLeft = 200;
inline constexpr std::uint8_t kBottomRight = 188;
inline constexpr std::uint8_t kLightShade = 176;
inline constexpr std::uint8_t kMediumShade = 177;
inline constexpr std::uint8_t kDarkShade = 178;
inline constexpr std::uint8_t kFullBlock = 219;
}  // namespace glyph

// left, inner repeated count times, right.
inline common::ShortText FramedLine(std::uint8_t left, std::uint8_t inner, std::size_t count, std::uint8_t right) {
  common::ShortText line = common::ShortText::Repeat(left, 1);
  line.Append(common::ShortText::Repeat(inner, count).View());
  line.Append(right);
  return line;
}
inline common::ShortText FrameTop(std::size_t inner) { return FramedLine(glyph::kTopLeft, glyph::kHorizontal, inner, glyph::kTopRight); }
inline common::ShortText FrameSide(std::size_t inner) { return FramedLine(glyph::kVertical, ' ', inner, glyph::kVertical); }
inline common::ShortText FrameBottom(std::size_t inner) {
  return FramedLine(glyph::kBottomLeft, glyph::kHorizontal, inner, glyph::kBottomRight);
}
