#include "screen/title_screen.h"

#include "screen/box_glyphs.h"
#include "screen/shadowed_box.h"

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
  common::ShortText banner = "VELMORA INSTALL V1.30";
  banner.Append(common::ShortText::Repeat(' ', 49).View());
  banner.Append("[VLM1996]");
  WriteText(screen, banner);
}

void DrawFrame(TextScreen& screen) {
  common::ShortText heading = common::ShortText::Repeat(glyph::kVertical, 1);
  heading.Append(common::ShortText::Repeat(' ', 22).View());
  heading.Append(kTitleHeading);
  heading.Append(common::ShortText::Repeat(' ', 23).View());
  heading.Append(glyph::kVertical);
  ShadowedBox box{10, 3, {FrameTop(60), heading, FrameSide(60), FrameSide(60), FrameBottom(60)}};
  box.columnIntoShadowRow = true;
  DrawShadowedBox(screen, box);
}

}  // namespace

void TitleScreen(TextScreen& screen) {
  ClearScreen(screen);
  DrawBackground(screen);
  DrawBanner(screen);
  DrawFrame(screen);
}
