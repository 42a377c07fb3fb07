#include "screen/title_screen.h"

#include "screen/box_glyphs.h"

namespace {

void DrawBackground(TextScreen& screen) {
  SetBackground(screen, 0);
  SetCursor(screen, 0, 2);
  SetForeground(screen, 1);
  // One character at a time, so that the quirks of the column 255 start and
  // of the scroll at the bottom right shape the picture as they always did.
  for (int i = 0; i < 2000; ++i) WriteText(screen, glyph::kMediumShade);
}

void DrawBanner(TextScreen& screen) {
  SetForeground(screen, 14);
  SetCursor(screen, 1, 25);
  ShortText banner = "VELMORA INSTALL V1.30";
  banner.Append(ShortText::Repeat(' ', 49).View());
  banner.Append("[VLM1996]");
  WriteText(screen, banner);
}

void DrawFrame(TextScreen& screen) {
  SetBackground(screen, 2);
  SetForeground(screen, 15);
  ShortText heading = ShortText::Repeat(glyph::kVertical, 1);
  heading.Append(ShortText::Repeat(' ', 22).View());
  heading.Append("Installation of");
  heading.Append(ShortText::Repeat(' ', 23).View());
  heading.Append(glyph::kVertical);
  const ShortText lines[] = {FrameTop(60), heading, FrameSide(60), FrameSide(60), FrameBottom(60)};
  int row = 3;
  for (const ShortText& line : lines) {
    SetCursor(screen, 10, row++);
    WriteText(screen, line);
  }
}

void DrawShadow(TextScreen& screen) {
  SetBackground(screen, 0);
  SetForeground(screen, 8);
  for (int row = 4; row <= 8; ++row) {
    SetCursor(screen, 72, row);
    WriteText(screen, glyph::kDarkShade);
  }
  SetCursor(screen, 11, 8);
  WriteText(screen, ShortText::Repeat(glyph::kDarkShade, 62));
}

}  // namespace

void TitleScreen(TextScreen& screen) {
  ClearScreen(screen);
  DrawBackground(screen);
  DrawBanner(screen);
  DrawFrame(screen);
  DrawShadow(screen);
}
