// Scripts no package author would write: the run still ends with a message,
// exit code 0, and creates nothing it was not asked to.

#include <gtest/gtest.h>

#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::CompleteScript;
using test_support::TempDir;

// Puts malformed scripts through whole runs on a single drive C: and checks the screen, the exit
// code and the folder. Scripts with no marker where the installer can find it must end with code 4
// and leave the listing as it was, while a huge line ahead of a complete script must not stop the
// installation.
struct ScriptCase {
  const char* name;
  std::string script;
  const char* message;
};

TEST(FaultScriptTest, BadScriptsEndWithAMessageAndCreateNothing) {
  const std::string mebibyte(1 << 20, 'x');
  // The marker counts neither behind 1,048,576 other characters on its line nor anywhere after a
  // byte 26, so both of those scripts are expected to end like the empty one.
  const ScriptCase cases[] = {
      {"one line of 1 MiB", mebibyte, fault::kCorrupt},
      {"1 MiB line holding the marker far in", mebibyte + "[install info]", fault::kCorrupt},
      {"only byte 26", "\x1a", fault::kCorrupt},
      {"byte 26 then a whole script", "\x1a" + CompleteScript({}, {}), fault::kCorrupt},
      {"empty", "", fault::kCorrupt},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir drive;
    drive.Write("vlinstal.log", c.script);
    const std::string before = drive.Listing();
    const auto outcome = test_support::RunWhole("C=" + drive.Path(), drive.Path(), "C:\\APP\r");
    const std::string screen = fault::ScreenText(outcome);
    EXPECT_EQ(outcome.exitCode, 4);
    EXPECT_TRUE(fault::Shows(screen, c.message)) << screen;
    EXPECT_EQ(drive.Listing(), before);
  }
}

TEST(FaultScriptTest, LongLinesAreCutAndTheScriptGoesOnAfterThem) {
  TempDir drive;
  const std::string longLine(1 << 20, 'p');
  drive.Write("vlinstal.log", longLine + "\r\n" + CompleteScript({"datafile=setup.pak", "totalbytes=3"},
                                                                 {std::string(300, 'n'), "3", "b.txt", "2"}));
  drive.Write("setup.pak", "abcde");
  const auto outcome = test_support::RunWhole("C=" + drive.Path(), drive.Path(), "C:\\APP\r");
  const std::string screen = fault::ScreenText(outcome);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(fault::Shows(screen, fault::kComplete)) << screen;
  // The 300-character name reaches the disk as its first 79 characters of
  // the whole path C:\APP\nnn...
  EXPECT_EQ(drive.Read("APP/" + std::string(79 - 7, 'n')), "abc");
  // The cut name still takes its 3 bytes from the pack, so b.txt begins at the fourth: "abcde"
  // splits into "abc" and "de".
  EXPECT_EQ(drive.Read("APP/b.txt"), "de");
}

}  // namespace
