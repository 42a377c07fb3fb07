#include "screen/message_box.h"

#include "common/rounding.h"
#include "screen/box_glyphs.h"
#include "screen/screen_geometry.h"

void MessageBox(TextScreen& screen, const ShortText& text) {
  SetBackground(screen, 2);
  SetForeground(screen, 15);
  SetCursor(screen, 13, 13);
  WriteText(screen, FrameTop(54));
  SetCursor(screen, 13, 14);
  WriteText(screen, FrameSide(54));
  SetCursor(screen, 13, 15);
  WriteText(screen, FrameBottom(54));

  // Centred; a long text is not cut and runs over the frame.
  const auto column = kCentreColumn - static_cast<int>(RoundQuotient(static_cast<std::int64_t>(text.Length()), 2));
  SetCursor(screen, column, 14);
  WriteText(screen, text);

  SetForeground(screen, 8);
  SetBackground(screen, 0);
  for (int row = 14; row <= 15; ++row) {
    SetCursor(screen, 69, row);
    WriteText(screen, glyph::kDarkShade);
  }
  SetCursor(screen, 14, 16);
  WriteText(screen, ShortText::Repeat(glyph::kDarkShade, 56));
}
