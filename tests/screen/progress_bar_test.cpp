/*
 * Drives the progress bar with totals and amounts done, then reads back the frame, the filled
 * cells, the cursor and the colour. The screen object carries state from call to call:
 * ProgressFrameDrawn and the current attribute both outlast a call. Tests of a single call
 * therefore start with a new ScreenRig, while the tests of later calls reuse one on purpose.
 */
#include "screen/progress_bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/screen_fixture.h"

namespace {

using test_support::ScreenRig;

// Counts the unbroken run of filled cells from column 16. The limit is 51, the full width inside
// the frame, so a bar that ran one cell past its 50 would be counted as 51 and not pass unnoticed.
int BarCells(ScreenRig& rig) {
  int cells = 0;
  while (cells < 51 && rig.Char(16 + cells, 18) == 0xb2 && rig.Attr(16 + cells, 18) == 1) ++cells;
  return cells;
}

TEST(ProgressBar, FirstCallDrawsTheFrameAndShadow) {
  ScreenRig rig;
  ProgressBar(*rig.screen, 1000000, 1);
  EXPECT_EQ(rig.Text(17, 15, 67), "\xc9" + std::string(51, '\xcd') + "\xbb");
  EXPECT_EQ(rig.Text(18, 15, 67), "\xba" + std::string(50, '\xb0') + " \xba");
  EXPECT_EQ(rig.Text(19, 15, 67), "\xc8" + std::string(51, '\xcd') + "\xbc");
  EXPECT_EQ(rig.Attr(15, 17), 47);
  EXPECT_EQ(rig.Attr(66, 18), 47);
  EXPECT_EQ(rig.Text(18, 68, 68) + rig.Text(19, 68, 68), "\xb2\xb2");
  EXPECT_EQ(rig.Text(20, 16, 68), std::string(53, '\xb2'));
  EXPECT_EQ(rig.Attr(68, 18), 8);
  EXPECT_EQ(rig.Attr(16, 20), 8);
  EXPECT_EQ(rig.Text(17, 68, 68) + rig.Text(20, 15, 15) + rig.Text(20, 69, 69), "   ");
  EXPECT_EQ(BarCells(rig), 0);  // 0.00005 rounds to 0
  EXPECT_EQ(rig.CursorColumn(), 16);
  EXPECT_EQ(rig.CursorRow(), 18);
  EXPECT_EQ(rig.screen->CurrentAttribute, 1);
  EXPECT_TRUE(rig.screen->ProgressFrameDrawn);
}

TEST(ProgressBar, CellCounts) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Cells are done / total * 50, held to 0 to 50, halves to even: 1 of 4 is 12.5 and gives 12, 3
  // of 4 is 37.5 and gives 38. The rows with a zero fit zero counting as 1: 0 of 10 gives 5, 0 of
  // 0 gives 50. For 59 of 100 exact arithmetic would reach 29.5 and so 30; the expected 29 pins
  // the precision of the calculation too.
  struct Case {
    std::int32_t total, done;
    int cells;
  } cases[] = {
      {0, 0, 50},      {100, 0, 0},  {10, 0, 5},    {4, 1, 12},          {4, 3, 38},    {100, 3, 2},
      {100, 59, 29},   {1000, 2000, 50}, {1, 2000000000, 50}, {-10, 1, 0}, {-10, -10, 50}, {90000, 30000, 17},
      {kMax, kMax - 1, 50}, {kMax, 1, 0},
  };
  for (const auto& c : cases) {
    // A reused screen would keep the longer bar of an earlier case, and BarCells would count it.
    ScreenRig rig;
    ProgressBar(*rig.screen, c.total, c.done);
    EXPECT_EQ(BarCells(rig), c.cells) << c.total << ", " << c.done;
    EXPECT_EQ(rig.CursorColumn(), 16 + c.cells) << c.total << ", " << c.done;
  }
}

// A full bar stops at column 65: the space inside the frame stays.
TEST(ProgressBar, FullBarLeavesTheSpaceInsideTheFrame) {
  ScreenRig rig;
  ProgressBar(*rig.screen, 1, 2000000000);
  EXPECT_EQ(BarCells(rig), 50);
  EXPECT_EQ(rig.Char(66, 18), ' ');
  EXPECT_EQ(rig.Attr(66, 18), 47);
  EXPECT_EQ(rig.Char(67, 18), 0xba);
  EXPECT_EQ(rig.CursorColumn(), 66);
}

TEST(ProgressBar, NeverShortenedAndFramedOnce) {
  ScreenRig rig;
  ProgressBar(*rig.screen, 50, 30);
  ProgressBar(*rig.screen, 50, 10);
  EXPECT_EQ(BarCells(rig), 30);
  EXPECT_EQ(rig.CursorColumn(), 26);  // just after the last cell this call wrote
  // Wiping the frame and bar shows what the third call draws by itself: five cells and no frame.
  for (std::uint8_t row = 17; row <= 20; ++row) WriteAt(*rig.screen, 1, row, 7, 0, common::ShortText(std::string(80, '.')));
  ProgressBar(*rig.screen, 50, 5);
  EXPECT_EQ(rig.Text(18, 16, 21), std::string(5, '\xb2') + ".");
  EXPECT_EQ(rig.Text(17), std::string(80, '.'));
}

// Only the foreground is set for the cells: the background is whatever the
// frame drawing, or output since, left.
TEST(ProgressBar, LaterCallsSetOnlyTheForeground) {
  ScreenRig rig;
  ProgressBar(*rig.screen, 50, 2);
  // The changed background marks the cells written after it: the second call rewrites one cell,
  // the first call's second cell keeps attribute 1.
  SetBackground(*rig.screen, 4);
  ProgressBar(*rig.screen, 50, 1);
  EXPECT_EQ(rig.Attr(16, 18), 1 + 16 * 4);  // written again
  EXPECT_EQ(rig.Attr(17, 18), 1);           // left as it was
  EXPECT_EQ(rig.screen->CurrentAttribute, 1 + 16 * 4);
}

// The flag records that a first call was made, so it is no proof that a frame is visible.
TEST(ProgressBar, PendingFailureDrawsNothingYetCountsTheFrame) {
  ScreenRig rig;
  rig.io.code = 101;
  ProgressBar(*rig.screen, 10, 10);
  EXPECT_EQ(rig.Text(17, 15, 67), std::string(53, ' '));
  EXPECT_TRUE(rig.screen->ProgressFrameDrawn);
}

}  // namespace
