#include "screen/input_box.h"

#include <algorithm>

#include "common/rounding.h"
#include "platform/dos_limits.h"
#include "screen/box_glyphs.h"
#include "screen/screen_geometry.h"
#include "screen/shadowed_box.h"
#include "screen/shift_state.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;

void DrawBox(TextScreen& screen, const common::ShortText& prompt) {
  // Centred; a prompt too long for that starts at column 1.
  const std::int64_t column = std::max<std::int64_t>(1, kCentreColumn - common::RoundQuotient(static_cast<std::int64_t>(prompt.Length()), 2));
  ShadowedBox box{13, 13, {FrameTop(54), FrameSide(54), FrameSide(54), FrameSide(54), FrameBottom(54)}};
  box.inside = ShadowedBox::Text{static_cast<int>(column), 14, prompt};
  box.shadowGlyph = glyph::kFullBlock;
  box.shadowBackground = 2;
  box.intoCells = true;
  DrawShadowedBox(screen, box);
}

void DrawField(TextScreen& screen, const common::ShortText& prompt, const common::ShortText& text) {
  WriteAt(screen, 15, 16, 1, 0, common::ShortText::Repeat(' ', 52));
  SetForeground(screen, 15);
  SetBackground(screen, 0);
  SetCursor(screen, 15, 16);
  WriteText(screen, text);
  ShowAsLine(screen, prompt.Str() + " " + text.Str());
}

// Whether a key code may join the text. Capitals need Caps Lock or the
// Shift held when the key was found waiting: the cursor and editing keys,
// whose second codes are capitals, stay out of the text that way.
bool Accepted(TextScreen& screen, std::uint8_t code, bool shiftSample) {
  if (code >= 65 && code <= 90) return CapsLockOn(screen) || shiftSample;
  if (code >= 32 && code <= 125) return true;
  switch (code) {
    case 21: case 129: case 132: case 142: case 148: case 153: case 154: case 225:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputBoxResult InputBox(TextScreen& screen, const common::ShortText& prompt) {
  DrawBox(screen, prompt);
  InputBoxResult result;
  for (;;) {
    DrawField(screen, prompt, result.text);
    while (!KeyWaiting(screen)) {
    }
    const bool shiftSample = ShiftDown(screen);
    std::uint8_t code = ReadKey(screen);
    if (code == 0) code = ReadKey(screen);
    if (code == kEsc) {
      result.cancelled = true;
      return result;
    }
    if (code == kEnter) return result;
    if (code == kBackspace) {
      result.text.DropLast();
    } else if (result.text.Length() < platform::kFieldLength && Accepted(screen, code, shiftSample)) {
      result.text.Append(code);
    }
  }
}
