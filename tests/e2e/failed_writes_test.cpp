// Writes that the host refuses with a signal of its own: a pipe whose reader
// has gone (SIGPIPE) ends the output, not the run, and a write past the
// file-size limit (SIGXFSZ) is a failed write like a full disk's.

#include <gtest/gtest.h>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"

namespace e2e {
namespace {

using test_support::kTerminalColours;

// `vlinstal | true` with the keys from the terminal: the picture is drawn
// there, and the final screen's text meets a pipe nobody reads any more.
TEST(BrokenPipe, TheRunEndsAsItWouldAndTheTerminalIsRestored) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.pipedInto = "true"});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  std::string differences;
  ASSERT_TRUE(pane.TypeIntoInputBox("C:\\EXAMPLE", differences)) << differences;
  pane.Tmux().SendKeys({"Enter"});
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  DosPicture wanted = Finished(80, 30);
  wanted.PutGlyphs(1, 26, kTerminalColours, "DONE$");
  wanted.SetCursor(7, 26);
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;
  EXPECT_EQ(pane.Dir().Read("stderr"), "");
  EXPECT_TRUE(pane.Dir().Exists("c/EXAMPLE/bin/tool.exe"));
}

// Under `ulimit -f` the sample's first file (10,240 bytes) outgrows the
// limit; the final screen goes through a pipe, which the limit spares.
TEST(FileSizeLimit, AWritePastItIsAFailedWrite) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  test_support::TempDir dir;
  LaySamplePackage(dir, "c");
  const std::string line =
      "cd \"$1/c\" && { (ulimit -f 4 && exec env -u VLINSTAL_DRIVES \"$2\" --dir 'C:\\APP' 2> \"$1/stderr\"); "
      "echo $? > \"$1/rc\"; } | cat > \"$1/screen.txt\"";
  const auto run = test_support::RunProgram({"timeout", "60", "sh", "-c", line, "sh", dir.Path(), Binary()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("rc"), "7\n") << "killed by SIGXFSZ is 153";
  EXPECT_NE(dir.Read("screen.txt").find("Can't write to disk !"), std::string::npos) << dir.Read("screen.txt");
  EXPECT_EQ(dir.Read("stderr"), "");
}

}  // namespace
}  // namespace e2e
