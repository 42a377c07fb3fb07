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

// Every line of a frame: its left glyph, what lies inside, its right glyph.
inline common::ShortText FramedLine(std::uint8_t left, const common::ShortText& inside, std::uint8_t right) {
  common::ShortText line = common::ShortText::Repeat(left, 1);
  line.Append(inside.View());
  line.Append(right);
  return line;
}
inline common::ShortText FrameTop(std::size_t inner) {
  return FramedLine(glyph::kTopLeft, common::ShortText::Repeat(glyph::kHorizontal, inner), glyph::kTopRight);
}
// A side line with something drawn inside it, or blank.
inline common::ShortText FrameSideWith(const common::ShortText& inside) {
  return FramedLine(glyph::kVertical, inside, glyph::kVertical);
}
inline common::ShortText FrameSide(std::size_t inner) { return FrameSideWith(common::ShortText::Repeat(' ', inner)); }
inline common::ShortText FrameBottom(std::size_t inner) {
  return FramedLine(glyph::kBottomLeft, common::ShortText::Repeat(glyph::kHorizontal, inner), glyph::kBottomRight);
}
