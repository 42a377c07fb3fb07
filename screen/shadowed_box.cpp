/*
 * Draws the frame, the text over it and then the shadow, each part through Put, which writes
 * either straight into cells or at the cursor. Cells get their colours with each call; cursor
 * writing uses the current ones, so DrawShadowedBox has to set them before the frame and again
 * before the shadow.
 */
#include "screen/shadowed_box.h"

namespace {

constexpr std::uint8_t kFrameForeground = 15;
constexpr std::uint8_t kFrameBackground = 2;
constexpr std::uint8_t kShadowForeground = 8;

// One text at a place, in the box's way of writing.
void Put(TextScreen& screen, const ShadowedBox& box, int column, int row, std::uint8_t foreground,
         std::uint8_t background, const common::ShortText& text) {
  if (box.intoCells) {
    WriteAt(screen, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), foreground, background, text);
    return;
  }
  SetCursor(screen, column, row);
  WriteText(screen, text);
}

}  // namespace

void DrawShadowedBox(TextScreen& screen, const ShadowedBox& box) {
  // The first line alone gives the width, and so the place of the shadow.
  const int width = box.lines.empty() ? 0 : static_cast<int>(box.lines.front().Length());
  const int height = static_cast<int>(box.lines.size());
  if (!box.intoCells) {
    SetBackground(screen, kFrameBackground);
    SetForeground(screen, kFrameForeground);
  }
  for (int i = 0; i < height; ++i)
    Put(screen, box, box.left, box.top + i, kFrameForeground, kFrameBackground, box.lines[static_cast<std::size_t>(i)]);
  if (box.inside) Put(screen, box, box.inside->column, box.inside->row, kFrameForeground, kFrameBackground, box.inside->text);

  if (!box.intoCells) {
    SetBackground(screen, box.shadowBackground);
    SetForeground(screen, kShadowForeground);
  }
  // With top 13 and five lines the column covers rows 14 to 17, or to 18, the shadow's own row,
  // with columnIntoShadowRow.
  const int columnEnd = box.top + height - (box.columnIntoShadowRow ? 0 : 1);
  for (int row = box.top + 1; row <= columnEnd; ++row)
    Put(screen, box, box.left + width, row, kShadowForeground, box.shadowBackground,
        common::ShortText::Repeat(box.shadowGlyph, 1));
  // As wide as the frame but one column to the right: left 13 and width 56 give columns 14 to 69,
  // ending under the shadow's column.
  Put(screen, box, box.left + 1, box.top + height, kShadowForeground, box.shadowBackground,
      common::ShortText::Repeat(box.shadowGlyph, static_cast<std::size_t>(width)));
}
