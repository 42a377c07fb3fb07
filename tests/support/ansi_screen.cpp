/*
 * Turns captured terminal output into a grid of character and attribute cells, and builds expected
 * grids to compare with it. Parse walks the capture once: colour sequences go through Parameters
 * and ApplySgr into a Pen, and each glyph is stored with the attribute the Pen then gives. The
 * DosPicture writers fill cells directly from bytes or glyphs. Differences lists where two grids
 * disagree. Parse leaves the cursor unknown, so a caller whose expected screen has a cursor must
 * call SetCursor on the parsed one first.
 */
#include "tests/support/ansi_screen.h"

#include <array>
#include <charconv>
#include <sstream>

namespace test_support {
namespace {

// The glyphs of the control bytes 1 to 31, of 127, and of 128 to 255.
constexpr std::u32string_view kLowGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr std::u32string_view kHighGlyphs =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Glyphs are found by position, so one too many or too few would shift those after it. The check
// catches a wrong count, not two glyphs swapped.
static_assert(kLowGlyphs.size() == 31 && kHighGlyphs.size() == 128);

// The PC's 16 colours in the VGA palette.
constexpr std::array<std::uint32_t, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// An ANSI colour number (red is 1) as a PC colour (red is 4): bits 0 and 2 swap.
int AnsiToPc(int ansi) { return (ansi & 0xA) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Marks for one half of a colour pair. Both are negative, so a test for less than 0 tells them
// from the PC colours 0 to 15.
constexpr int kDefault = -1;
constexpr int kForeign = -2;

struct Pen {
  int foreground = kDefault;
  int background = kDefault;
  bool blink = false;
  bool foreignMode = false;  // bold, underline, reverse and the like

  // The all-default case must come first, since the next test would call it foreign. One coloured
  // half with the other at its default is foreign, and so is blink without colours. Yellow 14 on
  // red 4 with blink gives 14 + 64 + 128 = 206.
  int Attribute() const {
    if (foreground == kDefault && background == kDefault && !blink && !foreignMode) return kTerminalColours;
    if (foreground < 0 || background < 0 || foreignMode) return kForeignColours;
    return foreground + 16 * background + (blink ? 128 : 0);
  }
};

// Matches exactly and does not look for the nearest colour: 170, 0, 0 is 0xAA0000 and gives 4,
// while 171, 0, 0 is foreign.
int VgaIndex(int red, int green, int blue) {
  const auto rgb = static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
  for (std::size_t i = 0; i < kVga.size(); ++i)
    if (kVga[i] == rgb) return static_cast<int>(i);
  return kForeign;
}

// An extended colour (38 or 48 followed by 5;n or 2;r;g;b); moves past it.
int ExtendedColour(const std::vector<int>& p, std::size_t& i) {
  // On return i stands on the last number used, because the loop in ApplySgr steps past it. For
  // 38;5;9 the result is AnsiToPc(1) + 8 = 12, bright red.
  if (i + 2 < p.size() && p[i + 1] == 5) {
    const int n = p[i + 2];
    i += 2;
    return n < 8 ? AnsiToPc(n) : n < 16 ? AnsiToPc(n - 8) + 8 : kForeign;
  }
  if (i + 4 < p.size() && p[i + 1] == 2) {
    const int colour = VgaIndex(p[i + 2], p[i + 3], p[i + 4]);
    i += 4;
    return colour;
  }
  // The length of an unknown or cut-off form cannot be told, so the remaining numbers are dropped
  // and not misread as codes of their own.
  i = p.size();
  return kForeign;
}

void ApplySgr(Pen& pen, const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    // The order of this chain matters: 25 ends blink and has to be tested before the range 21 to
    // 29 that contains it.
    if (n == 0) pen = Pen{};
    else if (n == 5 || n == 6) pen.blink = true;
    else if (n == 25) pen.blink = false;
    else if (n >= 21 && n <= 29) pen.foreignMode = false;
    else if (n >= 30 && n <= 37) pen.foreground = AnsiToPc(n - 30);
    else if (n >= 90 && n <= 97) pen.foreground = AnsiToPc(n - 90) + 8;
    else if (n >= 40 && n <= 47) pen.background = AnsiToPc(n - 40);
    else if (n >= 100 && n <= 107) pen.background = AnsiToPc(n - 100) + 8;
    else if (n == 39) pen.foreground = kDefault;
    else if (n == 49) pen.background = kDefault;
    else if (n == 38) pen.foreground = ExtendedColour(p, i);
    else if (n == 48) pen.background = ExtendedColour(p, i);
    else pen.foreignMode = true;  // bold, underline, reverse and the rest: not the installer's
  }
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // The <= lets empty text yield a single 0, so a sequence without numbers resets the pen. An
  // empty field also gives 0: "1;;31" becomes 1, 0, 31.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(";:", start);
    if (end == std::string_view::npos) end = text.size();
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

// Decodes one UTF-8 character; a malformed byte counts as itself.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. E2 96 91
  // gives 2, then 0x16 and 0x11, together U+2591.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra && i < text.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return code;
}

// Three bytes are enough, as the glyphs in the tables all lie below U+10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Describe(const ScreenCell& cell) {
  std::string text = "'";
  AppendUtf8(text, Cp437Glyph(cell.character));
  text += "' attr ";
  text += cell.attribute == kTerminalColours ? "terminal"
          : cell.attribute == kForeignColours ? "foreign"
                                              : std::to_string(cell.attribute);
  return text;
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
  if (byte == 0) return U' ';
  if (byte < 32) return kLowGlyphs[byte - 1];
  if (byte < 127) return byte;
  if (byte == 127) return U'⌂';
  return kHighGlyphs[byte - 128];
}

std::optional<std::uint8_t> GlyphToCp437(char32_t glyph) {
  // Starts at 1 because byte 0 also shows as a blank: a space must come back as 32, leaving 0 free
  // to mark an unknown glyph.
  for (int byte = 1; byte < 256; ++byte)
    if (Cp437Glyph(static_cast<std::uint8_t>(byte)) == glyph) return static_cast<std::uint8_t>(byte);
  return std::nullopt;
}

AnsiScreen::AnsiScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

// The bound is that of the whole grid, not of the row: with 80 columns, column 81 of row 1 is the
// first cell of row 2.
const ScreenCell& AnsiScreen::At(int column, int row) const {
  const int index = (row - 1) * columns_ + (column - 1);  // negative ones become huge and are refused
  return cells_.at(static_cast<std::size_t>(index));
}
ScreenCell& AnsiScreen::At(int column, int row) {
  const int index = (row - 1) * columns_ + (column - 1);  // negative ones become huge and are refused
  return cells_.at(static_cast<std::size_t>(index));
}

AnsiScreen AnsiScreen::Parse(std::string_view capture, int columns, int rows) {
  AnsiScreen screen(columns, rows);
  // Declared outside the loop because colours carry over line ends until a sequence changes them.
  Pen pen;
  int row = 1;
  int column = 1;
  for (std::size_t i = 0; i < capture.size() && row <= rows;) {
    const char c = capture[i];
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm') ApplySgr(pen, Parameters(capture.substr(i + 2, end - i - 2)));
      // Sequences that do not end in m are skipped whole. Without a final byte, end is the
      // capture's size and the loop stops.
      i = end + 1;
    } else if (c == '\x1b') {
      i += 2;  // no other sequence is expected; skip its introducer
    } else {
      const char32_t glyph = NextCodePoint(capture, i);
      // Characters past the last column are decoded, to keep i in step, but not stored.
      if (column <= columns) screen.At(column, row) = ScreenCell{GlyphToCp437(glyph).value_or(0), pen.Attribute()};
      ++column;
    }
  }
  return screen;
}

std::string AnsiScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) AppendUtf8(text, Cp437Glyph(At(column, row).character));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string AnsiScreen::Differences(const AnsiScreen& expected, std::size_t limit) const {
  std::ostringstream out;
  if (columns_ != expected.columns_ || rows_ != expected.rows_) return "the screens differ in size";
  std::size_t found = 0;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      if (At(column, row) == expected.At(column, row)) continue;
      // Counts on past the limit so that the closing line can give the total.
      if (++found <= limit)
        out << "(" << column << ", " << row << "): got " << Describe(At(column, row)) << ", want "
            << Describe(expected.At(column, row)) << "\n";
    }
  }
  if (found > limit) out << "... " << found << " cells differ in all\n";
  if (expected.cursorColumn_ != 0 && (cursorColumn_ != expected.cursorColumn_ || cursorRow_ != expected.cursorRow_))
    out << "cursor at (" << cursorColumn_ << ", " << cursorRow_ << "), want (" << expected.cursorColumn_ << ", "
        << expected.cursorRow_ << ")\n";
  return out.str();
}

DosPicture& DosPicture::Put(int column, int row, int attribute, std::string_view bytes) {
  // May start off the picture. Bytes there are dropped but still take up a place: from column 0 of
  // row 1 the second byte lands in column 1.
  int index = (row - 1) * Columns() + (column - 1);
  for (const char byte : bytes) {
    if (index >= 0 && index < Columns() * Rows())
      At(index % Columns() + 1, index / Columns() + 1) = ScreenCell{static_cast<std::uint8_t>(byte), attribute};
    ++index;
  }
  return *this;
}

DosPicture& DosPicture::Repeat(int column, int row, int attribute, std::uint8_t byte, int count) {
  // The count must not be negative, as the cast would make it huge.
  return Put(column, row, attribute, std::string(static_cast<std::size_t>(count), static_cast<char>(byte)));
}

DosPicture& DosPicture::PutGlyphs(int column, int row, int attribute, std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) bytes.push_back(static_cast<char>(GlyphToCp437(NextCodePoint(utf8, i)).value_or(0)));
  return Put(column, row, attribute, bytes);
}

}  // namespace test_support
