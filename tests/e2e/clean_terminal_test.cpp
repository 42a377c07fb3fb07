// The terminal around the picture: nothing stale beside or under it at any
// size, a notice on a terminal too small for it, no drawing where TERM says
// the terminal cannot take it, no colours under NO_COLOR, and the picture on
// the controlling terminal while standard output goes into a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"

namespace e2e {
namespace {

using test_support::kForeignColours;
using test_support::kTerminalColours;

std::string Capture(InstallerPane& pane) { return pane.Tmux().CaptureText(); }

// What the rows below the picture hold once the run is over: the prompt on
// the first of them, nothing else.
void ExpectPromptAloneBelowThePicture(InstallerPane& pane, int rows) {
  const auto screen = pane.Tmux().Screen();
  EXPECT_EQ(screen.RowText(26), "DONE$") << Capture(pane);
  for (int row = 27; row <= rows; ++row) EXPECT_EQ(screen.RowText(row), "") << row << "\n" << Capture(pane);
}

TEST(CleanTerminal, StaleTextGoesAndANoticeSaysTheSizeOnATooSmallTerminal) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.rows = 30, .before = "seq 1 200"});
  ASSERT_TRUE(pane.Start()) << pane.Tmux().Error();
  pane.LogOutput();
  pane.Go();
  std::string differences;
  // Every cell is compared: the shell's lines are gone beside and under it.
  ASSERT_TRUE(pane.WaitForPicture(InputBox("", 80, 30), differences)) << differences;

  pane.Tmux().Resize(100, 40);  // tmux brings lines of its history back into view
  EXPECT_TRUE(pane.WaitForPicture(InputBox("", 100, 40), differences)) << differences;
  // The notice stands a few seconds, then its row is the picture's again.
  pane.Tmux().Resize(70, 20);
  EXPECT_TRUE(pane.WaitForOutput(SizeNotice(70, 20))) << pane.Output();
  EXPECT_TRUE(pane.WaitForPicture(Clipped(InputBox(""), 70, 20), differences)) << differences;
  pane.Tmux().Resize(80, 30);
  EXPECT_TRUE(pane.WaitForPicture(InputBox("", 80, 30), differences)) << differences;  // the notice is gone

  pane.Tmux().SendKeys({"Escape"});
  ASSERT_TRUE(pane.WaitForExit().has_value()) << Capture(pane);
  ASSERT_TRUE(pane.Tmux().WaitForText("DONE$")) << Capture(pane);
  ExpectPromptAloneBelowThePicture(pane, 30);
}

// TERM unset or dumb: nothing drawn while the run goes on (the keys still
// come from the terminal), the final screen as text at the end.
class NoTerminalToDrawOn : public ::testing::TestWithParam<const char*> {};

TEST_P(NoTerminalToDrawOn, TheRunDrawsNothingAndEndsWithItsScreenAsText) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.environment = GetParam()});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_GT(pane.ProgramPid(), 0);
  // The installer has taken the terminal once its modes are no longer the shell's.
  const std::string tty = pane.Tmux().PaneTty();
  ASSERT_TRUE(test_support::WaitUntil([&] {
    return test_support::RunProgram({"stty", "-F", tty, "-g"}).output != pane.Modes("before");
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Capture(pane).find_first_not_of(" \n"), std::string::npos) << "drawn:\n" << Capture(pane);

  pane.Tmux().SendText("C:\\EXAMPLE");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << Capture(pane);
  ASSERT_TRUE(pane.Tmux().WaitForText("DONE$")) << Capture(pane);
  const auto screen = pane.Tmux().Screen();
  EXPECT_NE(Capture(pane).find("Installation complete !"), std::string::npos) << Capture(pane);
  EXPECT_EQ(screen.RowText(25), "VELMORA INSTALL V1.30" + Times(49, ' ') + "[VLM1996]");
  for (int row = 1; row <= screen.Rows(); ++row)
    for (int column = 1; column <= screen.Columns(); ++column)
      ASSERT_EQ(screen.At(column, row).attribute, kTerminalColours) << column << "," << row;
  EXPECT_TRUE(pane.Dir().Exists("c/EXAMPLE/bin/tool.exe"));
}

INSTANTIATE_TEST_SUITE_P(Term, NoTerminalToDrawOn, ::testing::Values("TERM=dumb", "-u TERM"),
                         [](const auto& info) { return info.index == 0 ? "Dumb" : "Unset"; });

// The picture without its colours: the same glyphs in the terminal's own
// colours, reverse video where the background is the brighter (the grey on
// green of the shadow).
DosPicture WithoutColours(const DosPicture& picture) {
  DosPicture shown = picture;
  for (int row = 1; row <= shown.Rows(); ++row)
    for (int column = 1; column <= shown.Columns(); ++column) {
      int& attribute = shown.At(column, row).attribute;
      attribute = attribute == kGreyOnGreen ? kForeignColours : kTerminalColours;
    }
  return shown;
}

TEST(CleanTerminal, NoColorDrawsTheGlyphsWithoutColoursAndAnEmptyOneKeepsThem) {
  E2E_REQUIRE_TMUX();
  struct Case {
    const char* environment;
    bool colours;
  } cases[] = {{"NO_COLOR=1", false}, {"NO_COLOR=", true}};
  for (const Case& c : cases) {
    InstallerPane pane({.environment = c.environment});
    ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
    const DosPicture box = InputBox("C:\\X", 80, 30);
    std::string differences;
    pane.Tmux().SendText("C:\\X");
    EXPECT_TRUE(pane.WaitForPicture(c.colours ? box : WithoutColours(box), differences))
        << c.environment << "\n" << differences;
    pane.Tmux().SendKeys({"Enter"});
    EXPECT_EQ(pane.WaitForExit(), 0) << c.environment << "\n" << Capture(pane);
  }
}

// `vlinstal | tee log`: the keys come from the terminal, so the picture is
// drawn there as well, and the final screen still goes down the pipe.
TEST(CleanTerminal, WithOutputPipedThePictureIsOnTheTerminalAndTheTextInThePipe) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.before = "seq 1 50", .pipedInto = "cat > \"$T/stdout\""});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  std::string differences;
  ASSERT_TRUE(pane.WaitForPicture(InputBox("", 80, 30), differences)) << differences;
  ASSERT_TRUE(pane.TypeIntoInputBox("C:\\EXAMPLE", differences)) << differences;
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << Capture(pane);

  DosPicture wanted = Finished(80, 30);
  wanted.PutGlyphs(1, 26, kTerminalColours, "DONE$");
  wanted.SetCursor(7, 26);
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;

  const std::string text = pane.Dir().Read("stdout");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no terminal sequences in the pipe";
  EXPECT_NE(text.find("Installation complete !"), std::string::npos) << text;
  EXPECT_TRUE(pane.Dir().Exists("c/EXAMPLE/bin/tool.exe"));
}

TEST(TmuxSession, LeavesNoSocketBehind) {
  E2E_REQUIRE_TMUX();
  std::string socket;
  {
    test_support::TmuxSession tmux(80, 25);
    ASSERT_TRUE(tmux.Start("exec sleep 100")) << tmux.Error();
    socket = tmux.Socket();
    EXPECT_TRUE(std::filesystem::exists(socket));
  }
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(socket).parent_path()));
}

}  // namespace
}  // namespace e2e
