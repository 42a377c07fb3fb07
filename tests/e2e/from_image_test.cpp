// The real vlinstal installing from a floppy image with --from: the README's
// line as it stands, the start-up errors (one line, exit 2, nothing drawn
// or made), and a run in a real terminal.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/installer_pane.h"
#include "tests/support/media_images.h"

namespace e2e {
namespace {

using test_support::RunProgram;
using test_support::TempDir;

// The sample package on a floppy image, beside the emulator's C: that its
// user commands expect: home/dos/c and home/floppies/disk1.img.
void LayFloppyHome(const TempDir& dir) {
  LaySamplePackage(dir, "sample");
  dir.MakeDirs("home/dos/c/docs");
  dir.Write("home/dos/c/config/setup.ini", "[setup]\r\nlanguage=en\r\n");
  dir.MakeDirs("home/floppies");
  for (const char* name : {"vlinstal.log", "setup.pak"}) dir.Write("floppy/" + std::string(name), dir.Read("sample/" + std::string(name)));
  ASSERT_EQ(test_support::MakeFloppy(dir / "home/floppies/disk1.img", dir / "floppy"), "");
}

// The README's line under "Installing from images and archives", with the
// built program put in for the word vlinstal, without its line end.
std::string ReadmeFromLine() {
  std::string line = ReadmeShBlock("## Installing from images and archives", "vlinstal");
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

test_support::CommandResult Shell(const TempDir& dir, const std::string& line) {
  return RunProgram({"timeout", "60", "sh", "-c", line, "sh", dir.Path(), Binary()});
}

TEST(FromImage, TheReadmesLineInstallsFromTheFloppyIntoTheEmulatorsC) {
  if (Binary().empty() || Source().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  VL_SKIP_WITHOUT("mformat", "mcopy");
  const std::string line = ReadmeFromLine();
  ASSERT_NE(line, "") << "no sh block with vlinstal --from under the README's Installing from images and archives";
  TempDir dir;
  LayFloppyHome(dir);
  const std::string floppy = test_support::FileDigest(dir / "home/floppies/disk1.img");
  const auto run = Shell(dir, "unset VLINSTAL_DRIVES; export HOME=\"$1/home\"; " + line +
                                  " > \"$1/screen.txt\" 2> \"$1/stderr\"; echo $?");
  EXPECT_EQ(run.output, "0\n") << dir.Read("stderr");
  EXPECT_NE(dir.Read("screen.txt").find("Installation complete !"), std::string::npos) << dir.Read("screen.txt");
  const std::string pack = dir.Read("sample/setup.pak");
  EXPECT_EQ(dir.Read("home/dos/c/GAME/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(dir.Read("home/dos/c/docs/readme.txt"), pack.substr(10240));
  EXPECT_EQ(dir.Read("home/dos/c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\GAME\r\n");
  EXPECT_EQ(test_support::FileDigest(dir / "home/floppies/disk1.img"), floppy);
}

TEST(FromImage, APlaceThatCannotStartTheRunIsOneLineAndExit2WithNothingDrawn) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  TempDir dir;
  dir.MakeDirs("c");
  dir.Write("junk.img", std::string(50000, '\x7F'));
  const struct {
    const char* arguments;
    const char* said;
  } cases[] = {
      {"--from \"$1/nothing.img\"", "--from"},
      {"--from E:", "drive E: is not mapped"},
      {"--from 'C:\\NOPE'", "is no folder of drive C:"},
      {"--from \"$1/junk.img\"", "junk.img: not an ISO 9660 image"},
      {"--from", "--from needs"},
  };
  for (const auto& c : cases) {
    const auto run = Shell(dir, "cd \"$1/c\" && VLINSTAL_DRIVES=\"C=$1/c\" \"$2\" --dir 'C:\\APP' " +
                                    std::string(c.arguments) + " < /dev/null > \"$1/out\" 2> \"$1/err\"; echo $?");
    EXPECT_EQ(run.output, "2\n") << c.arguments;
    const std::string err = dir.Read("err");
    EXPECT_EQ(err.rfind("vlinstal: ", 0), 0U) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.arguments << ": " << err;
    EXPECT_EQ(dir.Read("out"), "") << c.arguments << ": nothing drawn";
    EXPECT_EQ(dir.Listing(), "c/\nerr\njunk.img\nout\n") << c.arguments;
  }
}

// In a real terminal: the picture, the keys typed, the end; the floppy is
// named relative to the current directory, which is C:.
TEST(FromImage, InstallsInATerminalFromAFloppyImage) {
  E2E_REQUIRE_TMUX();
  VL_SKIP_WITHOUT("mformat", "mcopy");
  InstallerPane pane({.samplePackage = false, .arguments = "--from ../floppy.img"});
  const TempDir& dir = pane.Dir();
  LaySamplePackage(dir, "package");
  dir.MakeDirs("c/docs");
  dir.Write("c/config/setup.ini", "[setup]\r\nlanguage=en\r\n");
  ASSERT_EQ(test_support::MakeFloppy(dir / "floppy.img", dir / "package"), "");
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  ASSERT_TRUE(pane.Tmux().WaitForText("Please enter directory")) << pane.Tmux().CaptureText();
  ASSERT_TRUE(pane.Tmux().WaitForText("Example Product 2.0")) << pane.Tmux().CaptureText();
  pane.Tmux().SendText("C:\\APP");
  pane.Tmux().SendKeys({"Enter"});
  ASSERT_EQ(pane.WaitForExit(), 0) << pane.Tmux().CaptureText();
  EXPECT_TRUE(pane.Tmux().WaitForText("Installation complete !")) << pane.Tmux().CaptureText();
  const std::string pack = dir.Read("package/setup.pak");
  EXPECT_EQ(dir.Read("c/APP/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(dir.Read("c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\APP\r\n");
  EXPECT_EQ(dir.Read("stderr"), "");
}

}  // namespace
}  // namespace e2e
