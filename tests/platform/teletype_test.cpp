/*
 * Feeds bytes to the teletype routine on a screen held in memory, then compares cells, cursor and
 * beep count with the expected values. Each test places the cursor first, since the routine takes
 * its position from the VideoMemory and leaves the new one there for the next byte. The later
 * tests cover scrolling at the bottom row and cursor positions outside the visible screen.
 */
#include "platform/teletype.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::VideoMemory;

void Write(VideoMemory& video, const std::string& bytes) {
  for (char byte : bytes) platform::TeletypeWrite(video, static_cast<std::uint8_t>(byte));
}

// Column and row are narrowed to a byte, so 0 to 255 fit, which lets tests start beyond column 79
// or row 24.
VideoMemory At(int column, int row) {
  VideoMemory video;
  video.cursorColumn = static_cast<std::uint8_t>(column);
  video.cursorRow = static_cast<std::uint8_t>(row);
  return video;
}

TEST(Teletype, CharactersKeepTheCellsAttribute) {
  VideoMemory video = At(3, 2);
  video.At(3, 2).attribute = 0x1E;
  video.At(4, 2).attribute = 0x2F;
  Write(video, "AB");
  EXPECT_EQ(video.At(3, 2), (platform::Cell{'A', 0x1E}));
  EXPECT_EQ(video.At(4, 2), (platform::Cell{'B', 0x2F}));
  EXPECT_EQ(video.cursorColumn, 5);
  EXPECT_EQ(video.cursorRow, 2);
}

TEST(Teletype, ControlBytesMoveTheCursorOnly) {
  struct Case {
    const char* name;
    int column, row;
    std::string bytes;
    int wantColumn, wantRow;
  } cases[] = {
      {"CR", 40, 5, "\r", 0, 5},
      {"LF keeps the column", 40, 5, "\n", 40, 6},
      {"BS", 40, 5, "\b", 39, 5},
      {"BS at column 0", 0, 5, "\b", 0, 5},
      {"BEL", 40, 5, "\a", 40, 5},
      {"wrap after column 79", 79, 5, "x", 0, 6},
      {"CR LF", 12, 5, "\r\n", 0, 6},
      {"row off the screen wraps at 255", 3, 255, "\n", 3, 0},
  };
  for (const Case& c : cases) {
    VideoMemory video = At(c.column, c.row);
    const VideoMemory before = video;
    Write(video, c.bytes);
    EXPECT_EQ(video.cursorColumn, c.wantColumn) << c.name;
    EXPECT_EQ(video.cursorRow, c.wantRow) << c.name;
    // Only the wrap case prints a character; all the others must leave every cell as it was.
    if (c.bytes != "x") {
      EXPECT_EQ(video.cells, before.cells) << c.name;
    }
  }
}

TEST(Teletype, BellCountsABeep) {
  VideoMemory video;
  Write(video, "\a\a");
  EXPECT_EQ(video.beeps, 2u);
}

TEST(Teletype, WritingTheLastCellScrollsWithTheAttributeUnderTheCursor) {
  VideoMemory video = At(79, 24);
  video.At(0, 0).character = 'T';  // the top row is lost
  video.At(5, 1).character = 'S';
  // The cursor wraps to column 0 before the scroll, so this cell, not the one z went into, colours
  // the new blank row.
  video.At(0, 24).attribute = 0x4F;
  Write(video, "z");
  EXPECT_EQ(video.At(79, 23).character, 'z');
  EXPECT_EQ(video.At(5, 0).character, 'S');
  for (int column = 0; column < platform::kColumns; ++column)
    EXPECT_EQ(video.At(column, 24), (platform::Cell{' ', 0x4F})) << column;
  EXPECT_EQ(video.cursorColumn, 0);
  EXPECT_EQ(video.cursorRow, 24);
}

TEST(Teletype, LineFeedOnTheBottomRowScrollsAndKeepsTheColumn) {
  VideoMemory video = At(10, 24);
  video.At(10, 24) = {'q', 0x12};
  Write(video, "\n");
  EXPECT_EQ(video.At(10, 23).character, 'q');
  // A line feed leaves the cursor in column 10, so the blank takes its 0x12 from there.
  EXPECT_EQ(video.At(10, 24), (platform::Cell{' ', 0x12}));
  EXPECT_EQ(video.cursorColumn, 10);
  EXPECT_EQ(video.cursorRow, 24);
}

TEST(Teletype, ColumnOffTheScreenWritesAtItsIndexThenGoesToTheNextRow) {
  VideoMemory video = At(255, 1);  // index 335: column 15 of row 4
  Write(video, "k");
  EXPECT_EQ(video.At(15, 4).character, 'k');
  EXPECT_EQ(video.cursorColumn, 0);
  // The row counts on from the cursor's row 1, not from row 4 where the character landed.
  EXPECT_EQ(video.cursorRow, 2);
}

TEST(Teletype, CellsOffTheScreenChangeNothing) {
  // 24 * 80 + 200 = 2120, past the 2000 cells of an 80 by 25 screen.
  VideoMemory video = At(200, 24);  // index 2120
  const VideoMemory before = video;
  Write(video, "k");
  EXPECT_EQ(video.cells, before.cells);
}

}  // namespace
