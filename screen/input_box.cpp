/*
 * Runs an edit field inside a framed box: the box is drawn once, then each round redraws the
 * field, waits for a key and acts on it, until Enter or Esc. The text lives in the result and the
 * screen only mirrors it. Judge is the one key filter behind both the live input and
 * TypedTextRefused, so a change to it alters what is typed and what is refused beforehand alike.
 */
#include "screen/input_box.h"

#include <algorithm>

#include "common/rounding.h"
#include "platform/cp437.h"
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
  // With its two side glyphs the frame is 56 wide: columns 13 to 68 on rows 13 to 17, with the
  // shadow in column 69 and row 18.
  ShadowedBox box{13, 13, {FrameTop(54), FrameSide(54), FrameSide(54), FrameSide(54), FrameBottom(54)}};
  box.inside = ShadowedBox::Text{static_cast<int>(column), 14, prompt};
  box.shadowGlyph = glyph::kFullBlock;
  box.shadowBackground = 2;
  box.intoCells = true;
  DrawShadowedBox(screen, box);
}

void DrawField(TextScreen& screen, const common::ShortText& prompt, const common::ShortText& text) {
  // Blanks columns 15 to 66 first, so that a character just deleted does not stay visible behind
  // the shorter text.
  WriteAt(screen, 15, 16, 1, 0, common::ShortText::Repeat(' ', 52));
  SetForeground(screen, 15);
  SetBackground(screen, 0);
  SetCursor(screen, 15, 16);
  WriteText(screen, text);
  ShowAsLine(screen, prompt.Str() + " " + text.Str());
}

// The key filter: whether a key code may join the text. Capitals join only
// with Caps Lock on or Shift held when the key was found waiting: the cursor
// and editing keys, whose second codes are capitals, stay out that way.
enum class Judgement : std::uint8_t { kDropped, kTaken, kCapital };

Judgement Judge(std::uint8_t code) {
  // Tested ahead of the wider range below, which contains the capitals too and would let them in
  // without Shift.
  if (code >= 65 && code <= 90) return Judgement::kCapital;
  if (code >= 32 && code <= 125) return Judgement::kTaken;
  switch (code) {
    case 21: case 129: case 132: case 142: case 148: case 153: case 154: case 225:
      return Judgement::kTaken;
    default:
      return Judgement::kDropped;
  }
}

bool Accepted(TextScreen& screen, std::uint8_t code, bool shiftSample) {
  switch (Judge(code)) {
    case Judgement::kCapital: return CapsLockOn(screen) || shiftSample;
    case Judgement::kTaken: return true;
    case Judgement::kDropped: return false;
  }
  return false;
}

// Two digits, enough for one byte: 27 becomes 0x1b, and higher bits would be lost.
std::string Hex(unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string("0x") + kDigits[(value >> 4U) & 0xfU] + kDigits[value & 0xfU];
}

// A character the filter drops, named so that a control one shows no byte.
std::string DroppedCharacter(char32_t character) {
  if (character < 0x20 || character == 0x7f) return "the control character " + Hex(character);
  std::string shown = "\"";
  platform::AppendUtf8(shown, character);
  return shown + "\"";
}

}  // namespace

InputBoxResult InputBox(TextScreen& screen, const common::ShortText& prompt) {
  DrawBox(screen, prompt);
  InputBoxResult result;
  for (;;) {
    DrawField(screen, prompt, result.text);
    while (!KeyWaiting(screen)) {
    }
    // Sampled before ReadKey takes the key, since Shift may be released by then; Caps Lock is
    // asked only later, in Accepted.
    const bool shiftSample = ShiftDown(screen);
    std::uint8_t code = ReadKey(screen);
    // A key without a character reads as 0 and then its scan code: cursor up gives 0 and 72, the
    // code of "H", which Accepted drops unless Shift or Caps Lock is on.
    if (code == 0) code = ReadKey(screen);
    if (code == kEsc) {
      result.cancelled = true;
      return result;
    }
    // Enter ends the box with an empty text too; only cancelled tells that apart from Esc.
    if (code == kEnter) return result;
    if (code == kBackspace) {
      result.text.DropLast();
    } else if (result.text.Length() < platform::kFieldLength && Accepted(screen, code, shiftSample)) {
      result.text.Append(code);
    }
  }
}

// The answer is a phrase without a subject, such as "is empty", for the caller to put the text's
// name before.
std::optional<std::string> TypedTextRefused(std::string_view typed) {
  if (typed.empty()) return "is empty";
  std::size_t length = 0;
  // The loop's step counts characters while DecodeUtf8 moves position on by bytes, so "ü" adds 1
  // to length for its two bytes.
  for (std::size_t position = 0; position < typed.size(); ++length) {
    const auto character = platform::DecodeUtf8(typed, position);
    if (!character)
      return "holds the byte " + Hex(static_cast<std::uint8_t>(typed[position])) + ", which is not UTF-8";
    const auto code = platform::UnicodeToCp437(*character);
    if (!code) return "holds " + DroppedCharacter(*character) + ", which code page 437 lacks";
    // A capital is taken: typed, it comes with Shift held.
    if (Judge(*code) == Judgement::kDropped)
      return "holds " + DroppedCharacter(*character) + ", which the input box does not take";
  }
  // Checked after the loop, so a character that cannot be typed is reported before an excess
  // length.
  if (length > platform::kFieldLength)
    return "has " + std::to_string(length) + " characters; the input box takes at most " +
           std::to_string(platform::kFieldLength);
  return std::nullopt;
}
