#pragma once
// A framed box with its shadow, as every screen draws one: the frame's lines
// from its top left corner down in white on green, a text laid over them,
// then the shadow in dark grey: a column just right of the frame from its
// second row down, and a row just under it from its second column on.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/short_text.h"
#include "screen/box_glyphs.h"
#include "screen/text_screen.h"

struct ShadowedBox {
  ShadowedBox(int leftColumn, int topRow, std::vector<common::ShortText> frameLines)
      : left(leftColumn), top(topRow), lines(std::move(frameLines)) {}

  int left;
  int top;
  std::vector<common::ShortText> lines;  // the frame, top to bottom, all as wide

  // Written over the frame before the shadow, so the shadow covers the end
  // of a text too long for the box.
  struct Text {
    int column = 1;
    int row = 1;
    common::ShortText text;
  };
  std::optional<Text> inside;

  std::uint8_t shadowGlyph = glyph::kDarkShade;
  std::uint8_t shadowBackground = 0;
  // The shadow's column goes down into the shadow's row too, whose writing
  // then covers that cell once more.
  bool columnIntoShadowRow = false;
  // Written into the cells in the box's own colours, leaving the cursor and
  // the current colours alone; otherwise written at the cursor, each part in
  // its colours, which stay current afterwards.
  bool intoCells = false;
};

void DrawShadowedBox(TextScreen& screen, const ShadowedBox& box);
