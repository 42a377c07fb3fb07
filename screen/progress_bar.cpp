#include "screen/progress_bar.h"

#include <algorithm>

#include "common/rounding.h"
#include "screen/box_glyphs.h"
#include "screen/shadowed_box.h"

namespace {

constexpr int kTrackCells = 50;
// Inside the frame: the track and one blank after it.
constexpr int kFrameWidth = kTrackCells + 1;

void DrawFrame(TextScreen& screen) {
  common::ShortText track = common::ShortText::Repeat(glyph::kLightShade, kTrackCells);
  track.Append(' ');
  DrawShadowedBox(screen, ShadowedBox{15, 17, {FrameTop(kFrameWidth), FrameSideWith(track), FrameBottom(kFrameWidth)}});
}

}  // namespace

void ProgressBar(TextScreen& screen, std::int32_t total, std::int32_t done) {
  if (done == 0) done = 1;
  if (total == 0) total = 1;
  if (!screen.ProgressFrameDrawn) DrawFrame(screen);
  SetCursor(screen, 16, 18);
  const std::int64_t cells = std::clamp<std::int64_t>(common::RoundScaledQuotient(done, total, kTrackCells), 0, kTrackCells);
  // The background stays black, as the frame left it. Cells past the count
  // keep what they show: a bar is never shortened.
  SetForeground(screen, 1);
  // Cell by cell, as ever; the one-cell text made once.
  static const common::ShortText kCell = common::ShortText::Repeat(glyph::kDarkShade, 1);
  for (std::int64_t i = 0; i < cells; ++i) WriteText(screen, kCell);
  screen.ProgressFrameDrawn = true;
}
