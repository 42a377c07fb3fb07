#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cp437.h"

namespace {

using platform::Colours;
using platform::Presenter;
using platform::VideoMemory;

// A small terminal: cursor addressing, SGR colours, cursor visibility, the
// bell and UTF-8 text. What the presenter must never need (a wrap at the
// right edge, a scroll, an unknown sequence) is recorded as a fault.
struct TerminalModel {
  struct Cell {
    char32_t glyph = U'?';  // never written
    int foreground = -1, background = -1;
    bool reverse = false;
  };
  int columns, rows;
  std::vector<Cell> cells;
  int column = 0, row = 0;
  bool pendingWrap = false;
  bool cursorVisible = true;
  int foreground = 39, background = 49;
  bool reverse = false;
  std::set<int> sgrCodes;  // every SGR parameter sent
  int bells = 0;
  std::vector<std::string> faults;

  TerminalModel(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}
  Cell& At(int c, int r) { return cells[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)]; }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const char byte = bytes[i];
      if (byte == '\x1b') {
        i = Escape(bytes, i + 1);
      } else if (byte == '\a') {
        ++bells, ++i;
      } else if (byte == '\r') {
        column = 0, pendingWrap = false, ++i;
      } else if (byte == '\n') {
        if (++row >= rows) faults.push_back("scrolled"), row = rows - 1;
        pendingWrap = false, ++i;
      } else {
        auto glyph = platform::DecodeUtf8(bytes, i);
        if (!glyph) {
          faults.push_back("bad UTF-8");
          ++i;
          continue;
        }
        Put(*glyph);
      }
    }
  }

  void Put(char32_t glyph) {
    if (pendingWrap) faults.push_back("wrapped at the right edge");
    At(column, row) = {glyph, foreground, background, reverse};
    if (column + 1 < columns) ++column; else pendingWrap = true;
  }

  std::size_t Escape(const std::string& bytes, std::size_t i) {
    if (i >= bytes.size() || bytes[i] != '[') return faults.push_back("bare ESC"), i;
    ++i;
    const bool priv = i < bytes.size() && bytes[i] == '?';
    if (priv) ++i;
    std::vector<int> params{0};
    for (; i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';'); ++i) {
      if (bytes[i] == ';') params.push_back(0); else params.back() = params.back() * 10 + (bytes[i] - '0');
    }
    if (i >= bytes.size()) return faults.push_back("cut sequence"), i;
    const char final = bytes[i];
    if (priv && params == std::vector<int>{25} && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
    } else if (!priv && final == 'H') {
      row = std::clamp(std::max(params[0], 1), 1, rows) - 1;
      column = std::clamp(std::max(params.size() > 1 ? params[1] : 1, 1), 1, columns) - 1;
      pendingWrap = false;
    } else if (!priv && final == 'm') {
      Sgr(params);
    } else if (!priv && final == 'J' && (params[0] == 0 || params[0] == 2)) {
      const int from = params[0] == 2 ? 0 : row * columns + column;
      for (int k = from; k < columns * rows; ++k) cells[static_cast<std::size_t>(k)] = {U' ', foreground, background, reverse};
    } else {
      faults.push_back(std::string("unknown sequence ") + final);
    }
    return i + 1;
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int code = p[k];
      sgrCodes.insert(code);
      if (code == 0) foreground = 39, background = 49, reverse = false;
      else if (code == 7) reverse = true;
      else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) foreground = code;
      else if (code >= 40 && code <= 47) background = code;
      else if ((code == 38 || code == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (code == 38 ? foreground : background) = 0x1000000 | (p[k + 2] << 16) | (p[k + 3] << 8) | p[k + 4];
        k += 4;
      } else faults.push_back("unknown SGR " + std::to_string(code));
    }
  }
};

// PC colour to the SGR codes a terminal shows it by.
constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

VideoMemory Varied() {
  VideoMemory video;
  for (int i = 0; i < platform::kCells; ++i)
    video.cells[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)};
  return video;
}

void ExpectShows(TerminalModel& term, const VideoMemory& video, int columns, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const platform::Cell& cell = video.At(c, r);
      const auto& shown = term.At(c, r);
      const char32_t glyph = cell.character == 0 ? U' ' : platform::Cp437ToUnicode(cell.character);
      ASSERT_EQ(shown.glyph, glyph) << c << "," << r;
      ASSERT_EQ(shown.foreground, kForeground[cell.attribute & 15]) << c << "," << r;
      ASSERT_EQ(shown.background, kBackground[(cell.attribute >> 4) & 7]) << c << "," << r;
    }
}

std::string RowText(TerminalModel& term, int row) {
  std::string text;
  for (int c = 0; c < term.columns; ++c) platform::AppendUtf8(text, term.At(c, row).glyph);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(Presenter, FirstFramePaintsTheWholePictureAtTheTopLeftOnly) {
  TerminalModel term(100, 30);
  Presenter presenter(Colours::kSixteen);
  presenter.SetSize(100, 30, 0);
  const VideoMemory video = Varied();
  term.Feed(presenter.Frame(video, 0));
  EXPECT_TRUE(term.faults.empty()) << term.faults.front();
  ExpectShows(term, video, 80, 25);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 100; ++c)
      if (c >= 80 || r >= 25) {
        ASSERT_EQ(term.At(c, r).glyph, U' ') << "not cleared " << c << "," << r;
        ASSERT_EQ(term.At(c, r).background, 49) << "cleared in a colour " << c << "," << r;
      }
}

// Whatever a shell left on the terminal goes when drawing starts and at each
// full repaint: after a resize, or when the terminal is given back.
TEST(Presenter, EachFullPaintStartsFromACleanTerminal) {
  TerminalModel term(100, 30);
  for (auto& cell : term.cells) cell = {U'$', 39, 49, false};
  Presenter presenter(Colours::kSixteen);
  presenter.SetSize(100, 30, 0);
  VideoMemory video = Varied();
  term.Feed(presenter.Frame(video, 0));
  EXPECT_EQ(term.At(90, 5).glyph, U' ');
  EXPECT_EQ(term.At(0, 29).glyph, U' ');
  for (auto& cell : term.cells) cell = {U'$', 39, 49, false};  // stale text meanwhile
  presenter.SetSize(100, 30, 0);
  term.Feed(presenter.Frame(video, 0));
  EXPECT_TRUE(term.faults.empty()) << term.faults.front();
  ExpectShows(term, video, 80, 25);
  EXPECT_EQ(term.At(90, 5).glyph, U' ');
  EXPECT_EQ(term.At(50, 27).glyph, U' ');
}

TEST(Presenter, SendsOnlyWhatChanged) {
  TerminalModel term(80, 25);
  Presenter presenter(Colours::kSixteen);
  VideoMemory video = Varied();
  term.Feed(presenter.Frame(video, 0));
  EXPECT_EQ(presenter.Frame(video, 0), "");

  video.At(40, 12) = {'Z', 0x1E};
  const std::string bytes = presenter.Frame(video, 0);
  EXPECT_LE(bytes.size(), 24u) << bytes;
  term.Feed(bytes);
  video.At(41, 12).character = 200;
  video.At(42, 12).character = 201;  // next to it in the same colours: no move between them
  term.Feed(presenter.Frame(video, 0));
  EXPECT_TRUE(term.faults.empty());
  ExpectShows(term, video, 80, 25);
}

TEST(Presenter, TrueColourUsesTheVgaPalette) {
  TerminalModel term(80, 25);
  Presenter presenter(Colours::kTrueColor);
  VideoMemory video;
  video.At(0, 0) = {'A', 0x1E};  // yellow on blue
  video.At(1, 0) = {'B', 0x78};  // dark grey on light grey
  term.Feed(presenter.Frame(video, 0));
  EXPECT_EQ(term.At(0, 0).foreground, 0x1FFFF55);
  EXPECT_EQ(term.At(0, 0).background, 0x10000AA);
  EXPECT_EQ(term.At(1, 0).foreground, 0x1555555);
  EXPECT_EQ(term.At(1, 0).background, 0x1AAAAAA);
  EXPECT_EQ(term.At(2, 0).foreground, 0x1AAAAAA);
  EXPECT_TRUE(term.faults.empty());
}

TEST(Presenter, ClipsToASmallTerminalAndRepaintsAfterAResize) {
  TerminalModel small(70, 20);
  Presenter presenter(Colours::kSixteen);
  presenter.SetSize(70, 20, 0);
  VideoMemory video = Varied();
  video.cursorColumn = 75;  // off the small terminal: hidden
  small.Feed(presenter.Frame(video, 0));
  EXPECT_TRUE(small.faults.empty()) << small.faults.front();
  ExpectShows(small, video, 70, 19);  // the last row says the size needed
  EXPECT_EQ(RowText(small, 19), "Needs 80 x 25, this terminal is 70 x 20");
  EXPECT_TRUE(small.At(0, 19).reverse);
  EXPECT_FALSE(small.cursorVisible);

  TerminalModel large(80, 25);
  for (auto& cell : large.cells) cell = {U'$', 39, 49, false};
  presenter.SetSize(80, 25, 0);
  large.Feed(presenter.Frame(video, 0));
  ExpectShows(large, video, 80, 25);  // the notice is gone
  EXPECT_TRUE(large.cursorVisible);
  EXPECT_EQ(large.column, 75);
}

TEST(Presenter, TheSizeNoticeFitsAnyTerminalTooSmall) {
  struct Case {
    int columns, rows;
    int noticeRow;
    std::string notice;
  } cases[] = {
      {79, 40, 25, "Needs 80 x 25, this terminal is 79 x 40"},
      {100, 24, 23, "Needs 80 x 25, this terminal is 100 x 24"},
      {20, 5, 4, "Needs 80 x 25, this"},  // cut short of the last column, the size still shown
      {1, 1, 0, ""},
  };
  for (const Case& c : cases) {
    TerminalModel term(c.columns, c.rows);
    Presenter presenter(Colours::kSixteen);
    presenter.SetSize(c.columns, c.rows, 0);
    const VideoMemory video = Varied();
    term.Feed(presenter.Frame(video, 0));
    EXPECT_TRUE(term.faults.empty()) << c.columns << "x" << c.rows << ": " << term.faults.front();
    EXPECT_EQ(RowText(term, c.noticeRow), c.notice) << c.columns << "x" << c.rows;
    ExpectShows(term, video, std::min(c.columns, 80), std::min(c.noticeRow, 25));
    EXPECT_EQ(presenter.Frame(video, 0), "");  // and painted over by no frame
  }
}

// 80 x 24, the size most terminals start at: the notice stands about three
// seconds after the terminal is found too small, then the picture has its
// row back; each resize that leaves the terminal too small shows it again.
// Below the picture of a terminal tall enough but too narrow it goes too.
TEST(Presenter, TheSizeNoticeGivesItsRowBackAfterItsTime) {
  for (const auto& [columns, rows, noticeRow] : {std::tuple{80, 24, 23}, std::tuple{70, 30, 25}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    TerminalModel term(columns, rows);
    Presenter presenter(Colours::kSixteen);
    const VideoMemory video = Varied();
    std::int64_t now = 5000;
    const std::string notice = "Needs 80 x 25, this terminal is " + std::to_string(columns) + " x " + std::to_string(rows);
    for (int found = 0; found < 2; ++found) {  // at start, then after a resize
      presenter.SetSize(columns, rows, now);
      EXPECT_EQ(presenter.NoticeLeftMs(now), -1);  // not yet on the terminal
      term.Feed(presenter.Frame(video, now));
      EXPECT_EQ(RowText(term, noticeRow), notice);
      EXPECT_EQ(presenter.NoticeLeftMs(now + 1000), 2000);
      EXPECT_EQ(presenter.Frame(video, now + 2999), "");
      EXPECT_EQ(presenter.NoticeLeftMs(now + 3000), 0);
      term.Feed(presenter.Frame(video, now + 3000));
      EXPECT_TRUE(term.faults.empty()) << term.faults.front();
      ExpectShows(term, video, std::min(columns, 80), std::min(rows, 25));
      if (noticeRow == 25) {
        EXPECT_EQ(RowText(term, noticeRow), "");
      }
      EXPECT_EQ(presenter.NoticeLeftMs(now + 3000), -1);
      EXPECT_EQ(presenter.Frame(video, now + 9000), "");
      now += 10000;
    }
  }
}

// The picture the run ends with keeps no notice, however short the run.
TEST(Presenter, TheLastFrameTakesTheNoticeAwayAtOnce) {
  TerminalModel term(80, 24);
  Presenter presenter(Colours::kSixteen);
  const VideoMemory video = Varied();
  presenter.SetSize(80, 24, 0);
  term.Feed(presenter.Frame(video, 0));
  presenter.EndNotice();
  term.Feed(presenter.Frame(video, 10));
  ExpectShows(term, video, 80, 24);
}

// NO_COLOR: no colour at all, the glyphs as they are. Reverse video for a
// cell on a coloured ground, so that a box stands out from the black screen
// and a black field from its box; a texture (the shades, the full block, the
// half blocks) is reversed where its background is the brighter colour.
TEST(Presenter, WithoutColoursAColouredGroundAndABrighterTextureGroundAreReverseVideo) {
  TerminalModel term(80, 25);
  Presenter presenter(Colours::kNone);
  VideoMemory video = Varied();
  struct Case {
    platform::Cell cell;
    bool reversed;
  } cases[] = {
      {{'A', 0x1F}, true},     // white on blue: a box
      {{'B', 0x70}, true},     // black on light grey
      {{' ', 0x2F}, true},     // a blank of a green box
      {{'D', 0x31}, true},     // blue on cyan
      {{'E', 0x00}, false},    // black on black
      {{' ', 0x01}, false},    // a blank of a black field
      {{'F', 0x0F}, false},    // its text
      {{0xDB, 0x28}, true},    // a full block of grey on green: a shadow, darker than its box
      {{0xB2, 0x08}, false},   // a dark shade of grey on black: a shadow beside the title's frame
      {{0xB0, 0x2F}, false},   // a light shade of white on green: the bar not yet filled
      {{0xB2, 0x01}, false},   // a dark shade of blue on black: the bar filled
      {{0xDF, 0x71}, true},    // an upper half block of blue on light grey
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) video.At(static_cast<int>(c), 0) = cases[c].cell;
  term.Feed(presenter.Frame(video, 0));
  EXPECT_TRUE(term.faults.empty()) << term.faults.front();
  EXPECT_EQ(term.sgrCodes, (std::set<int>{0, 7}));
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    const auto& shown = term.At(static_cast<int>(c), 0);
    EXPECT_EQ(shown.glyph, platform::Cp437ToUnicode(cases[c].cell.character)) << c;
    EXPECT_EQ(shown.reverse, cases[c].reversed) << c;
    EXPECT_EQ(shown.foreground, 39) << c;
  }
  EXPECT_EQ(term.At(40, 10).glyph, platform::Cp437ToUnicode(video.At(40, 10).character));
}

TEST(Presenter, CursorShowsAtItsCellIndexAndHidesOffTheScreen) {
  struct Case {
    int column, row;
    bool visible;
    int shownColumn, shownRow;
  } cases[] = {
      {5, 3, true, 5, 3},
      {255, 1, true, 15, 4},  // column 255 on row 1 is cell 335
      {200, 24, false, 0, 0},
      {0, 255, false, 0, 0},
  };
  for (const Case& c : cases) {
    TerminalModel term(80, 25);
    Presenter presenter(Colours::kSixteen);
    VideoMemory video;
    video.cursorColumn = static_cast<std::uint8_t>(c.column);
    video.cursorRow = static_cast<std::uint8_t>(c.row);
    term.Feed(presenter.Frame(video, 0));
    EXPECT_EQ(term.cursorVisible, c.visible) << c.column << "," << c.row;
    if (c.visible) {
      EXPECT_EQ(term.column, c.shownColumn);
      EXPECT_EQ(term.row, c.shownRow);
    }
  }
}

TEST(Presenter, RingsTheBellForEachNewBeep) {
  TerminalModel term(80, 25);
  Presenter presenter(Colours::kSixteen);
  VideoMemory video;
  term.Feed(presenter.Frame(video, 0));
  video.beeps += 2;
  term.Feed(presenter.Frame(video, 0));
  term.Feed(presenter.Frame(video, 0));
  EXPECT_EQ(term.bells, 2);
}

TEST(Presenter, LeavesTheCursorShownBelowThePicture) {
  for (int rows : {30, 25, 20}) {
    TerminalModel term(80, rows);
    Presenter presenter(Colours::kSixteen);
    presenter.SetSize(80, rows, 0);
    VideoMemory video;
    video.cursorColumn = 200;
    video.cursorRow = 24;
    term.Feed(presenter.Frame(video, 0));
    ASSERT_FALSE(term.cursorVisible);
    term.Feed(presenter.Leave());
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.foreground, 39);
    EXPECT_EQ(term.background, 49);
    EXPECT_EQ(term.column, 0);
    if (rows > 25) {
      EXPECT_EQ(term.row, 25);
      EXPECT_TRUE(term.faults.empty());
      EXPECT_EQ(RowText(term, 25), "");  // below the picture all is clear
    } else {
      EXPECT_EQ(term.faults, std::vector<std::string>{"scrolled"});  // the line below is a new one
    }
  }
}

}  // namespace
