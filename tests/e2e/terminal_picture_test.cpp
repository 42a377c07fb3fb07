// What a person sees: the real installer in tmux, its picture compared cell
// by cell, colours and cursor included, with the picture the PC would show.

#include <gtest/gtest.h>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"

namespace e2e {
namespace {

using test_support::kTerminalColours;

std::string Capture(InstallerPane& pane) { return pane.Tmux().CaptureText(); }

// The 16 ANSI colours, and the VGA colours themselves when the terminal says
// it takes 24-bit colour: the same cells either way.
class InputBoxPicture : public ::testing::TestWithParam<bool> {};

TEST_P(InputBoxPicture, TypedTextWithUmlautAndDroppedKeysShowsCellByCellThenIsMade) {
  E2E_REQUIRE_TMUX();
  const bool trueColor = GetParam();
  InstallerPane pane({.columns = 80, .rows = 25, .trueColor = trueColor});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  std::string differences;
  ASSERT_TRUE(pane.WaitForPicture(InputBox(""), differences)) << differences;

  // A cursor key and a tilde are dropped; Backspace takes the last character.
  pane.Tmux().SendText("C:\\X\xC3\xBCz");  // ü in UTF-8
  pane.Tmux().SendKeys({"Left", "Home", "~", "BSpace"});
  pane.Tmux().SendText("!");
  EXPECT_TRUE(pane.WaitForPicture(InputBox("C:\\X\x81!"), differences)) << differences;

  const std::string raw = pane.Tmux().Tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}).output;
  EXPECT_EQ(raw.find("38;2;") != std::string::npos, trueColor) << "24-bit colours only when COLORTERM asks";

  // Enter takes the text: the destination is made under its host name.
  pane.Tmux().SendKeys({"Enter"});
  EXPECT_EQ(pane.WaitForExit(), 0) << Capture(pane);
  EXPECT_TRUE(pane.Dir().Exists("c/X\xC3\xBC!/bin/tool.exe")) << pane.DriveListing();
}

INSTANTIATE_TEST_SUITE_P(Colours, InputBoxPicture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TrueColor" : "SixteenColours"; });

TEST(TerminalPicture, FinishedSampleInstallationShowsFullBarAndLeavesFilesOnDisk) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_TRUE(pane.Tmux().WaitForText("Please enter directory")) << Capture(pane);
  pane.Tmux().SendText("C:\\EXAMPLE");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << Capture(pane);

  DosPicture wanted = Finished(80, 30);
  wanted.PutGlyphs(1, 26, kTerminalColours, "DONE$");
  wanted.SetCursor(7, 26);
  std::string differences;
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;

  const auto& dir = pane.Dir();
  const std::string pack = ReadFile(Source() + "/examples/setup.pak");
  EXPECT_EQ(dir.Read("c/EXAMPLE/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(dir.Read("c/docs/readme.txt"), pack.substr(10240));
  EXPECT_FALSE(dir.Exists("c/EXAMPLE/readme.txt")) << "moved to C:\\DOCS";
  EXPECT_EQ(dir.Read("c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\EXAMPLE\r\n");
}

TEST(TerminalPicture, MissingScriptShowsTitleScreenAndItsBox) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.samplePackage = false});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_EQ(pane.WaitForExit(), 3) << Capture(pane);
  DosPicture wanted = LogFileNotFound(80, 30);
  wanted.PutGlyphs(1, 26, kTerminalColours, "DONE$");
  wanted.SetCursor(7, 26);
  std::string differences;
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;
  EXPECT_EQ(pane.DriveListing(), "c/\n");
}

TEST(TerminalPicture, LargerTerminalShowsPictureTopLeftAndTouchesNothingElse) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.columns = 100, .rows = 40});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  pane.Tmux().SendText("ab");
  std::string differences;
  // The picture's cells at the top-left; all other cells blank in the
  // terminal's own colours.
  EXPECT_TRUE(pane.WaitForPicture(InputBox("ab", 100, 40), differences)) << differences;
  pane.Tmux().SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 1);
}

TEST(TerminalPicture, SmallerTerminalIsClippedThenRepaintedWholeAfterResize) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.columns = 70, .rows = 20});
  ASSERT_TRUE(pane.Start()) << pane.Tmux().Error();
  pane.LogOutput();
  pane.Go();
  pane.Tmux().SendText("ab");
  // The size notice first, then, a few seconds on, all of the picture that fits.
  EXPECT_TRUE(pane.WaitForOutput(SizeNotice(70, 20))) << pane.Output();
  std::string differences;
  EXPECT_TRUE(pane.WaitForPicture(Clipped(InputBox("ab"), 70, 20), differences)) << differences;

  pane.Tmux().Resize(80, 25);
  EXPECT_TRUE(pane.WaitForPicture(InputBox("ab"), differences)) << differences;
  pane.Tmux().SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 1);
}

// 80 x 24, the size most terminals start at: the picture's last row does not
// fit, the size notice stands its few seconds, and the final picture keeps
// no notice however short the run; the line end below it scrolls the
// picture's first row away, so the prompt comes on the last row.
TEST(TerminalPicture, At80By24TheFinalPictureKeepsNoNotice) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.columns = 80, .rows = 24, .arguments = "--dir 'C:\\EXAMPLE'"});
  ASSERT_TRUE(pane.Start()) << pane.Tmux().Error();
  pane.LogOutput();
  pane.Go();
  ASSERT_EQ(pane.WaitForExit(), 0) << Capture(pane);
  EXPECT_TRUE(pane.WaitForOutput(SizeNotice(80, 24))) << "no notice at start";
  DosPicture wanted = Scrolled(Clipped(Finished(), 80, 24), 1, 80, 24);
  wanted.PutGlyphs(1, 24, kTerminalColours, "DONE$");
  wanted.SetCursor(7, 24);
  std::string differences;
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;
  EXPECT_TRUE(pane.Dir().Exists("c/EXAMPLE/bin/tool.exe"));
}

}  // namespace
}  // namespace e2e
