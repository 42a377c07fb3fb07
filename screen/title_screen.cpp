#include "screen/title_screen.h"

#include <cstddef>
#include <string_view>

#include "screen/box_glyphs.h"
#include "screen/screen_geometry.h"
#include "screen/shadowed_box.h"

namespace {

void DrawBackground(TextScreen& screen) {
  SetBackground(screen, 0);
  SetCursor(screen, 0, 2);
  SetForeground(screen, 1);
  // One character at a time, so that the quirks of the column 255 start and
  // of the scroll at the bottom right shape the picture as they always did.
  for (int i = 0; i < platform::kCells; ++i) WriteText(screen, glyph::kMediumShade);
}

void DrawBanner(TextScreen& screen) {
  SetForeground(screen, 14);
  SetCursor(screen, 1, kBannerRow);
  common::ShortText banner = "VELMORA INSTALL V1.30";
  banner.Append(common::ShortText::Repeat(' ', 49).View());
  banner.Append("[VLM1996]");
  WriteText(screen, banner);
}

// The text amid blanks across the width, the odd blank on its right.
common::ShortText Centred(std::string_view text, std::size_t width) {
  const std::size_t blanks = width - text.size();
  common::ShortText line = common::ShortText::Repeat(' ', blanks / 2);
  line.Append(text);
  line.Append(common::ShortText::Repeat(' ', blanks - blanks / 2).View());
  return line;
}

void DrawFrame(TextScreen& screen) {
  const common::ShortText heading = FrameSideWith(Centred(kTitleHeading, kTitleFrameWidth));
  const common::ShortText side = FrameSide(kTitleFrameWidth);
  ShadowedBox box{10, 3, {FrameTop(kTitleFrameWidth), heading, side, side, FrameBottom(kTitleFrameWidth)}};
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
