// The terminal after the installer: its modes as they were (stty -g before
// and after), the picture still there and the shell's prompt on the line
// below it, whichever way the run ended; Ctrl-Z and fg; and the amount
// written to the terminal for a whole installation.

#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>

#include <functional>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"

namespace e2e {
namespace {

using test_support::kTerminalColours;

struct Ending {
  const char* name;
  std::function<void(InstallerPane&)> end;
  int exitCode;
  DosPicture picture;  // rows 1 to 25 as they stay
};
// Test names and failure messages show the ending by its name.
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }


DosPicture WithPrompt(DosPicture picture) {
  picture.PutGlyphs(1, 26, kTerminalColours, "DONE$");
  picture.SetCursor(7, 26);
  return picture;
}

DosPicture AfterCtrlC() {
  DosPicture picture = InputBox("ab", 80, 30);
  picture.Put(17, 16, kWhiteOnBlack, "^C");
  return picture;
}

std::vector<Ending> Endings() {
  return {
      {"Finished",
       [](InstallerPane& pane) {
         pane.Tmux().SendKeys({"BSpace", "BSpace"});
         pane.Tmux().SendText("C:\\EXAMPLE");
         pane.Tmux().SendKeys({"Enter"});
       },
       0, Finished(80, 30)},
      {"Escape", [](InstallerPane& pane) { pane.Tmux().SendKeys({"Escape"}); }, 1, InputBox("ab", 80, 30)},
      {"CtrlC", [](InstallerPane& pane) { pane.Tmux().SendKeys({"C-c"}); }, 255, AfterCtrlC()},
      {"Sigterm", [](InstallerPane& pane) { ::kill(pane.ProgramPid(), SIGTERM); }, 128 + SIGTERM,
       InputBox("ab", 80, 30)},
  };
}

class TerminalRestored : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalRestored, ModesBackPictureStaysPromptBelow) {
  E2E_REQUIRE_TMUX();
  const Ending& ending = GetParam();
  InstallerPane pane({});
  ASSERT_TRUE(pane.StartAndTypeIntoInputBox("ab"));
  std::string differences;

  ending.end(pane);
  EXPECT_EQ(pane.WaitForExit(), ending.exitCode) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_TRUE(pane.WaitForPicture(WithPrompt(ending.picture), differences)) << differences;
  if (ending.exitCode != 0 || std::string(ending.name) == "Escape") {
    EXPECT_EQ(pane.DriveListing(), pane.DriveListingAtStart()) << "nothing is created";
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, TerminalRestored, ::testing::ValuesIn(Endings()), kCaseName);

TEST(TerminalSuspend, CtrlZRestoresModesWhileStoppedAndFgRepaintsAll) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.jobControl = true});
  ASSERT_TRUE(pane.StartAndTypeIntoInputBox("ab"));
  std::string differences;

  pane.Tmux().SendKeys({"C-z"});
  ASSERT_TRUE(pane.WaitUntilStopped()) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("during"), pane.Modes("before"));
  // The shell has cleared the screen and written lines of its own; fg must
  // bring back every cell and leave none of those lines.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return pane.Tmux().CaptureText().find("Installation of") == std::string::npos; }));
  pane.Continue();
  EXPECT_TRUE(pane.WaitForPicture(InputBox("ab", 80, 30), differences)) << differences;

  // Keys arrive one by one again: the terminal is back in raw mode.
  pane.Tmux().SendText("c");
  EXPECT_TRUE(pane.WaitForPicture(InputBox("abc", 80, 30), differences)) << differences;
  pane.Tmux().SendKeys({"Escape"});
  EXPECT_EQ(pane.WaitForExit(), 1);
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
}

// Changes reach the terminal at a frame's pace, not once per write: the
// title alone is 2000 writes and the bar 50.
TEST(TerminalOutput, WholeSampleRunSendsFewTensOfKibibytesAtMost) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({});
  ASSERT_TRUE(pane.Start()) << pane.Tmux().Error();
  pane.LogOutput();
  pane.Go();
  ASSERT_TRUE(pane.Tmux().WaitForText("Please enter directory"));
  pane.Tmux().SendText("C:\\EXAMPLE");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0);
  ASSERT_TRUE(pane.WaitForOutput("DONE$"));

  const std::size_t bytes = pane.Output().size();
  EXPECT_GT(bytes, 2000U) << "the picture was drawn";
  EXPECT_LT(bytes, 64U * 1024U) << "far more than a few frames";
}

}  // namespace
}  // namespace e2e
