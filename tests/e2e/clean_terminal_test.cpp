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

// TERM unset or dumb, the keys typed on the terminal (a dumb terminal, an
// editor's shell buffer): no sequence is sent, since the terminal could not
// take one, but nobody types blind: the run shows itself as plain lines as
// it goes (the title, the prompt with the text typed so far after each key,
// each message), and the final screen comes as text at the end.
class DumbTerminal : public ::testing::TestWithParam<const char*> {};

std::vector<std::string> LinesOf(const std::string& output) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= output.size();) {
    const std::size_t end = std::min(output.find("\r\n", at), output.size());
    lines.push_back(output.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_P(DumbTerminal, TheRunShowsItselfAsLinesThenItsScreenAsText) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.environment = GetParam()});
  ASSERT_TRUE(pane.Start()) << pane.Tmux().Error();
  pane.LogOutput();
  pane.Go();
  ASSERT_TRUE(pane.Tmux().WaitForText(kPrompt)) << Capture(pane);
  pane.Tmux().SendText("C:\\X");
  EXPECT_TRUE(pane.Tmux().WaitForText(kPrompt + " C:\\X")) << Capture(pane);
  pane.Tmux().SendKeys({"BSpace"});
  pane.Tmux().SendText("EXAMPLE");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << Capture(pane);
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  ASSERT_TRUE(pane.WaitForOutput("DONE$")) << pane.Output();

  const std::string output = pane.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "a sequence went to a dumb terminal";
  std::vector<std::string> wanted = {"Installation of " + kSampleTitle};
  for (const char* typed : {"", "C", "C:", "C:\\", "C:\\X", "C:\\", "C:\\E", "C:\\EX", "C:\\EXA", "C:\\EXAM",
                            "C:\\EXAMP", "C:\\EXAMPL", "C:\\EXAMPLE"})
    wanted.push_back(kPrompt + " " + typed);
  wanted.insert(wanted.end(), {"Transferring Files to Harddisk...", "Installation complete !"});
  const DosPicture screen = Finished();
  for (int row = 1; row <= 25; ++row) wanted.push_back(screen.RowText(row));
  wanted.push_back("DONE$ ");
  EXPECT_EQ(LinesOf(output), wanted);
  EXPECT_TRUE(pane.Dir().Exists("c/EXAMPLE/bin/tool.exe"));
}

INSTANTIATE_TEST_SUITE_P(Term, DumbTerminal, ::testing::Values("TERM=dumb", "-u TERM"),
                         [](const auto& info) { return info.index == 0 ? "Dumb" : "Unset"; });

// The picture without its colours: the same glyphs in the terminal's own
// colours, in reverse video where the ground is green: the boxes, light on
// the screen, with the black field inside dark again, and the input box's
// shadow of full blocks, which reversed shows dark beside its box. The
// shades (the screen's, the title frame's shadow) stay as they are.
DosPicture WithoutColours(const DosPicture& picture) {
  DosPicture shown = picture;
  for (int row = 1; row <= shown.Rows(); ++row)
    for (int column = 1; column <= shown.Columns(); ++column) {
      int& attribute = shown.At(column, row).attribute;
      if (attribute == kTerminalColours) continue;
      attribute = attribute / 16 == 2 ? kForeignColours : kTerminalColours;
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
