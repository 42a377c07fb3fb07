// The installer without a terminal: keys piped in, the final screen written
// as text at the end; and the two arguments it answers.

#include <gtest/gtest.h>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"

namespace e2e {
namespace {

using test_support::RunProgram;
using test_support::TempDir;

// Runs a shell line with $1 the temporary folder and $2 the binary, bounded
// in time so that a run that waits for ever fails instead of hanging.
test_support::CommandResult Shell(const TempDir& dir, const std::string& line) {
  return RunProgram({"timeout", "60", "sh", "-c", line, "sh", dir.Path(), Binary()});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The README's example as it stands, with only the path of the binary put
// in for ../build/vlinstal, run from a copy of the tree's sample package and
// with a home folder of its own.
std::string ReadmeExample() { return ReadmeShBlock("## Unattended use", "../build/vlinstal"); }

TEST(Unattended, DocumentedExampleInstallsAndWritesFinalScreenAsText) {
  if (Binary().empty() || Source().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  const std::string example = ReadmeExample();
  ASSERT_NE(example, "") << "no sh block naming ../build/vlinstal under README's Unattended use";
  TempDir dir;
  dir.Write("home/.keep", "");
  dir.Write("tree/examples/vlinstal.log", ReadFile(Source() + "/examples/vlinstal.log"));
  dir.Write("tree/examples/setup.pak", ReadFile(Source() + "/examples/setup.pak"));
  const auto run = Shell(dir, "unset VLINSTAL_DRIVES; export HOME=\"$1/home\"; cd \"$1/tree\" && " + example);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "0\n");

  const std::string screen = dir.Read("home/screen.txt");
  EXPECT_NE(screen.find("Installation complete !"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x1b'), std::string::npos) << "no terminal sequences in the text";
  const std::vector<std::string> lines = Lines(screen);
  ASSERT_EQ(lines.size(), 25U) << screen;
  const std::string pack = ReadFile(Source() + "/examples/setup.pak");
  EXPECT_EQ(dir.Read("home/dos/c/APP/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(dir.Read("home/dos/c/APP/readme.txt"), pack.substr(10240)) << "no C:\\DOCS to move it to";
  EXPECT_EQ(dir.Listing().find("tree/examples/APP"), std::string::npos) << "nothing installed into the package";
}

// The final screen as text, row by row, with the keys piped in.
TEST(Unattended, PipedKeysWriteTheFinalScreenAsText) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  TempDir dir;
  LaySamplePackage(dir, "c");
  const auto run = Shell(dir,
                         "cd \"$1/c\" && printf 'C:\\\\APP\\r' | VLINSTAL_DRIVES=C=\"$1/c\" \"$2\" > \"$1/screen.txt\"");
  ASSERT_EQ(run.status, 0) << run.output;

  const std::string screen = dir.Read("screen.txt");
  const DosPicture wanted = Finished();
  const std::vector<std::string> lines = Lines(screen);
  ASSERT_EQ(lines.size(), 25U) << screen;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)], wanted.RowText(row)) << row;
  EXPECT_EQ(dir.Read("c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\APP\r\n");
}

// A pack cut short (a truncated download): the files and the screen as
// always, the missing bytes as byte 26 and "Installation complete !", but
// exit code 8 and one line after the picture that says what was missing.
TEST(Unattended, AShortPackCompletesOnTheScreenButTellsTheCallingScript) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  TempDir dir;
  LaySamplePackage(dir, "c");
  const std::string pack = dir.Read("c/setup.pak");
  dir.Write("c/setup.pak", pack.substr(0, 10000));
  const auto run = Shell(dir, "cd \"$1/c\" && \"$2\" --dir 'C:\\APP' > \"$1/out\" 2>&1; echo $?");
  EXPECT_EQ(run.output, "8\n");
  const std::vector<std::string> lines = Lines(dir.Read("out"));
  ASSERT_EQ(lines.size(), 26U) << dir.Read("out");
  EXPECT_NE(lines[13].find("Installation complete !"), std::string::npos) << lines[13];
  EXPECT_EQ(lines[25], "vlinstal: the pack \"setup.pak\" lacked 5360 bytes: \"C:\\APP\\bin\\tool.exe\" was the first "
                       "file padded with byte 26");
  EXPECT_EQ(dir.Read("c/APP/bin/tool.exe"), pack.substr(0, 10000) + std::string(240, '\x1a'));
  EXPECT_EQ(dir.Read("c/docs/readme.txt"), std::string(5120, '\x1a'));
}

// Input that ends while a key is awaited is Ctrl-Break: exit 255, at once.
TEST(Unattended, InputEndingEarlyEndsWithCtrlBreakNotAWait) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  for (const std::string keys : {"", "C:\\\\AP"}) {
    SCOPED_TRACE("keys: " + keys);
    TempDir dir;
    LaySamplePackage(dir, "c");
    const auto run = Shell(dir, "unset VLINSTAL_DRIVES; cd \"$1/c\" && printf '" + keys + "' | \"$2\" > \"$1/screen.txt\"");
    EXPECT_EQ(run.status, 255) << run.output;
    const std::string screen = dir.Read("screen.txt");
    EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
    EXPECT_FALSE(dir.Exists("c/AP"));
  }
}

TEST(Arguments, HelpAndVersionPrintAndTouchNothing) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  for (const std::string argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    TempDir dir;
    dir.MakeDirs("c");
    // A broken drive table: the answer comes before the table is read.
    const auto run = RunProgram({"sh", "-c", "cd \"$1/c\" && VLINSTAL_DRIVES=broken \"$2\" \"$3\" 2>\"$1/err\"", "sh",
                                 dir.Path(), Binary(), argument});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.output.empty());
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "nothing drawn";
    EXPECT_EQ(dir.Read("err"), "");
    EXPECT_EQ(dir.Listing(), "c/\nerr\n");
  }
}

TEST(Arguments, HelpOnATerminalLeavesItsModesAndDrawsNoPicture) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.samplePackage = false, .arguments = "--help"});
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  ASSERT_TRUE(pane.Tmux().WaitForText("DONE$"));
  const std::string text = pane.Tmux().CaptureText();
  EXPECT_EQ(text.find("\xE2\x96\x92"), std::string::npos) << text;  // no ▒: no title screen
  EXPECT_NE(text.find("vlinstal"), std::string::npos) << text;
  EXPECT_EQ(pane.DriveListing(), "c/\n");
}

}  // namespace
}  // namespace e2e
