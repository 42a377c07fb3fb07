#include "screen/message_box.h"

#include "common/rounding.h"
#include "screen/box_glyphs.h"
#include "screen/shadowed_box.h"
#include "screen/screen_geometry.h"

void MessageBox(TextScreen& screen, const common::ShortText& text) {
  // Centred; a long text is not cut and runs over the frame.
  const auto column = kCentreColumn - static_cast<int>(common::RoundQuotient(static_cast<std::int64_t>(text.Length()), 2));
  ShadowedBox box{13, 13, {FrameTop(54), FrameSide(54), FrameBottom(54)}};
  box.inside = ShadowedBox::Text{column, 14, text};
  DrawShadowedBox(screen, box);
  ShowAsLine(screen, text.View());
}
