#include "screen/progress_bar.h"

#include <algorithm>

#include "common/rounding.h"
#include "screen/box_glyphs.h"

namespace {

constexpr int kTrackCells = 50;

void DrawFrame(TextScreen& screen) {
  SetBackground(screen, 2);
  SetForeground(screen, 15);
  ShortText track = ShortText::Repeat(glyph::kVertical, 1);
  track.Append(ShortText::Repeat(glyph::kLightShade, kTrackCells).View());
  track.Append(' ');
  track.Append(glyph::kVertical);
  SetCursor(screen, 15, 17);
  WriteText(screen, FrameTop(51));
  SetCursor(screen, 15, 18);
  WriteText(screen, track);
  SetCursor(screen, 15, 19);
  WriteText(screen, FrameBottom(51));

  SetBackground(screen, 0);
  SetForeground(screen, 8);
  for (int row = 18; row <= 19; ++row) {
    SetCursor(screen, 68, row);
    WriteText(screen, glyph::kDarkShade);
  }
  SetCursor(screen, 16, 20);
  WriteText(screen, ShortText::Repeat(glyph::kDarkShade, 53));
}

}  // namespace

void ProgressBar(TextScreen& screen, std::int32_t total, std::int32_t done) {
  if (done == 0) done = 1;
  if (total == 0) total = 1;
  if (!screen.ProgressFrameDrawn) DrawFrame(screen);
  SetCursor(screen, 16, 18);
  const std::int64_t cells = std::clamp<std::int64_t>(RoundScaledQuotient(done, total, kTrackCells), 0, kTrackCells);
  // The background stays black, as the frame left it. Cells past the count
  // keep what they show: a bar is never shortened.
  SetForeground(screen, 1);
  for (std::int64_t i = 0; i < cells; ++i) WriteText(screen, glyph::kDarkShade);
  screen.ProgressFrameDrawn = true;
}
