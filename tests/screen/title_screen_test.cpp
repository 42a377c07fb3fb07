/*
 * Compares the title screen with a picture built independently of the drawing code. ExpectedTitle
 * lays a patterned background and then puts the bottom line, the box and its shadow over it, later
 * writes replacing earlier ones. One test checks the result cell by cell over leftover text, the
 * other checks that a pending failure stops the drawing but not the clear.
 */
#include "screen/title_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fixture.h"

namespace {

using test_support::ScreenRig;

// The finished picture, cell by cell, as the installer has always left it.
platform::VideoMemory ExpectedTitle() {
  platform::VideoMemory video;
  for (auto& cell : video.cells) cell = {177, 1};
  // Takes positions counted from 1, as the screen routines do, while VideoMemory counts from 0.
  auto put = [&](int column, int row, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i)
      video.At(column - 1 + static_cast<int>(i), row - 1) = {static_cast<std::uint8_t>(text[i]), attribute};
  };
  // 21 + 49 + 9 characters end at column 79; the last cell of the row has its own attribute and is
  // put separately.
  put(1, 25, "VELMORA INSTALL V1.30" + std::string(49, ' ') + "[VLM1996]", 14);
  put(80, 25, " ", 1);
  const std::string side = "\xba" + std::string(60, ' ') + "\xba";
  put(10, 3, "\xc9" + std::string(60, '\xcd') + "\xbb", 47);
  put(10, 4, "\xba" + std::string(22, ' ') + "Installation of" + std::string(23, ' ') + "\xba", 47);
  put(10, 5, side, 47);
  put(10, 6, side, 47);
  put(10, 7, "\xc8" + std::string(60, '\xcd') + "\xbc", 47);
  for (int row = 4; row <= 8; ++row) put(72, row, "\xb2", 8);
  put(11, 8, std::string(62, '\xb2'), 8);
  // Counted from 0: the same place as column 73, row 8, just after the shadow's last cell.
  video.cursorColumn = 72;
  video.cursorRow = 7;
  return video;
}

TEST(TitleScreen, DrawsEveryCellAndLeavesCursorAndColour) {
  ScreenRig rig;
  // 255 characters cover rows 1 to 3 and 15 cells of row 4, reaching under part of the box.
  WriteAt(*rig.screen, 1, 1, 4, 4, common::ShortText(std::string(255, 'z')));  // leftovers the clear removes
  TitleScreen(*rig.screen);
  const platform::VideoMemory expected = ExpectedTitle();
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(rig.Video().At(column - 1, row - 1), expected.At(column - 1, row - 1))
          << "(" << column << ", " << row << ")";
  EXPECT_EQ(rig.CursorColumn(), 73);
  EXPECT_EQ(rig.CursorRow(), 8);
  EXPECT_EQ(rig.screen->CurrentAttribute, 8);
}

TEST(TitleScreen, WhileAFailureIsPendingOnlyTheClearActs) {
  ScreenRig rig;
  WriteAt(*rig.screen, 1, 1, 4, 4, "zz");
  rig.io.code = 3;
  TitleScreen(*rig.screen);
  for (const auto& cell : rig.Video().cells) ASSERT_EQ(cell, (platform::Cell{' ', 7}));
}

}  // namespace
