#pragma once
// What a person sees on a terminal, read back as the PC's text screen: the
// output of `tmux capture-pane -p -e -N` parsed into cells of a code page 437
// character and a DOS attribute, and the cursor. Its own glyph table and
// colour mapping are kept apart from the program's, so that a fault in
// either shows up as a difference instead of cancelling out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A cell the program never coloured: the terminal's own colours.
inline constexpr int kTerminalColours = -1;
// Colours or modes that no DOS attribute gives (bold, underline, reverse, a
// colour outside the 16 of the PC, one half left at the terminal's default).
inline constexpr int kForeignColours = -2;

struct ScreenCell {
  std::uint8_t character = ' ';  // CP437; 0 when the glyph is not in CP437
  int attribute = kTerminalColours;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The glyph the PC shows for a byte (byte 0 as a blank, 255 as U+00A0), and
// back; nothing for a character that code page 437 lacks.
char32_t Cp437Glyph(std::uint8_t byte);
std::optional<std::uint8_t> GlyphToCp437(char32_t glyph);

class AnsiScreen {
 public:
  AnsiScreen(int columns, int rows);

  // Lines of text with SGR sequences, as tmux captures them; cells beyond a
  // line's end keep the terminal's colours.
  static AnsiScreen Parse(std::string_view capture, int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Positions count from 1, as (column, row).
  const ScreenCell& At(int column, int row) const;
  ScreenCell& At(int column, int row);
  // The characters of a row as UTF-8 glyphs, trailing blanks removed.
  std::string RowText(int row) const;
  // The first few differences from another screen of the same size, one a
  // line, or the empty text when they agree; the cursor too, where the other
  // screen knows it.
  std::string Differences(const AnsiScreen& expected, std::size_t limit = 12) const;

  // The cursor, counted from 1; 0 when unknown.
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  void SetCursor(int column, int row) {
    cursorColumn_ = column;
    cursorRow_ = row;
  }

 private:
  int columns_;
  int rows_;
  int cursorColumn_ = 0;
  int cursorRow_ = 0;
  std::vector<ScreenCell> cells_;
};

// The program's picture as the PC would show it, to compare with the
// terminal: every cell starts as a blank in the terminal's colours.
class DosPicture : public AnsiScreen {
 public:
  DosPicture(int columns = 80, int rows = 25) : AnsiScreen(columns, rows) {}
  // Writes CP437 bytes from (column, row) on in one attribute, running on to
  // the next row after the last column as the PC's direct cell writes do.
  DosPicture& Put(int column, int row, int attribute, std::string_view bytes);
  DosPicture& Repeat(int column, int row, int attribute, std::uint8_t byte, int count);
  // Text given as UTF-8 glyphs instead of CP437 bytes.
  DosPicture& PutGlyphs(int column, int row, int attribute, std::string_view utf8);
};

}  // namespace test_support
