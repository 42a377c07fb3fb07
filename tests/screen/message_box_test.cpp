/*
 * Runs the message box on a blank ScreenRig and reads the screen back cell by cell. The scenarios
 * cover where the text starts, which cells the frame and shadow take, and what a pending I/O
 * failure suppresses. Columns and rows count from 1, and a Text range includes both its ends.
 */
#include "screen/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fixture.h"

namespace {

using test_support::ScreenRig;

TEST(MessageBox, CentresEachMessageWithHalvesToEven) {
  // The expected column is 40 minus half the length, halves going to the even column: 33
  // characters give 23.5 and so 24, 23 characters give 28.5 and so 28.
  struct Case {
    const char* text;
    int column;
  } cases[] = {
      {"Log-file not found !", 30},
      {"Log-file corrupt !", 31},
      {"Pak-file not found !", 30},
      {"Could not create directory !", 26},
      {"Transferring Files to Harddisk...", 24},
      {"Can't write to disk !", 30},
      {"Installation complete !", 28},
  };
  for (const auto& c : cases) {
    ScreenRig rig;
    MessageBox(*rig.screen, c.text);
    const std::string text = c.text;
    EXPECT_EQ(rig.Text(14, c.column, c.column + static_cast<int>(text.size()) - 1), text) << c.text;
    EXPECT_EQ(rig.Char(c.column - 1, 14), ' ') << c.text;
    EXPECT_EQ(rig.Attr(c.column, 14), 47) << c.text;
  }
}

TEST(MessageBox, FrameShadowAndWhatItLeaves) {
  ScreenRig rig;
  // With dots behind the box, a cell it should have left alone can be told from one it blanked.
  for (std::uint8_t row = 12; row <= 17; ++row) WriteAt(*rig.screen, 1, row, 4, 1, common::ShortText(std::string(80, '.')));
  MessageBox(*rig.screen, "");
  EXPECT_EQ(rig.Text(13, 13, 68), "\xc9" + std::string(54, '\xcd') + "\xbb");
  EXPECT_EQ(rig.Text(14, 13, 68), "\xba" + std::string(54, ' ') + "\xba");
  EXPECT_EQ(rig.Text(15, 13, 68), "\xc8" + std::string(54, '\xcd') + "\xbc");
  for (int column = 13; column <= 68; ++column) EXPECT_EQ(rig.Attr(column, 14), 47);
  EXPECT_EQ(rig.Text(14, 69, 69) + rig.Text(15, 69, 69), "\xb2\xb2");
  // The frame spans columns 13 to 68, so its shadow, one column right and one row down, spans 14
  // to 69.
  EXPECT_EQ(rig.Text(16, 14, 69), std::string(56, '\xb2'));
  EXPECT_EQ(rig.Attr(69, 14), 8);
  EXPECT_EQ(rig.Attr(14, 16), 8);
  // Outside the box and its shadow nothing changes.
  EXPECT_EQ(rig.Text(13, 69, 69) + rig.Text(16, 13, 13) + rig.Text(16, 70, 70) + rig.Text(14, 12, 12), "....");
  EXPECT_EQ(rig.Text(12), std::string(80, '.'));
  EXPECT_EQ(rig.Text(17), std::string(80, '.'));
  EXPECT_EQ(rig.CursorColumn(), 70);
  EXPECT_EQ(rig.CursorRow(), 16);
  EXPECT_EQ(rig.screen->CurrentAttribute, 8);
}

TEST(MessageBox, ChangesNothingWhileAFailureIsPending) {
  ScreenRig rig;
  SetCursor(*rig.screen, 2, 2);
  // This must be a copy: a reference would compare the screen with itself.
  const platform::VideoMemory before = rig.Video();
  rig.io.code = 101;
  MessageBox(*rig.screen, "Can't write to disk !");
  EXPECT_EQ(rig.Video().cells, before.cells);
}

}  // namespace
