// The real program's start: wrong arguments and a drive table or current
// directory it cannot use end with one line on standard error and exit code
// 2, with nothing drawn and nothing made; --dir installs with no keys at all.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/test_paths.h"
#include "tests/support/tmux_session.h"
#include "vlinstal_version.h"

namespace {

using test_support::TempDir;

struct Started {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The program in a folder, the drive table set or unset, standard input on
// /dev/null, bounded in time.
Started Start(const TempDir& scratch, const std::string& cwd, const std::optional<std::string>& drives,
              const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"env"};
  if (drives)
    argv.push_back("VLINSTAL_DRIVES=" + *drives);
  else
    argv.insert(argv.end(), {"-u", "VLINSTAL_DRIVES"});
  argv.insert(argv.end(), {"timeout", "20", "sh", "-c", "cd \"$1\" || exit 126; err=$2; shift 2; \"$@\" 2>\"$err\"",
                           "sh", cwd, scratch / "stderr", test_support::InstallerBinary()});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto run = test_support::RunProgram(argv);
  return {run.status, run.output, scratch.Read("stderr")};
}

struct StartCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* said;  // found in the one line on standard error
};

TEST(StartUp, WrongArgumentsAreAUsageErrorThatTouchesNothing) {
  const StartCase cases[] = {
      {"-h", {"-h"}, "unknown argument \"-h\""},
      {"/?", {"/?"}, "unknown argument \"/?\""},
      {"a typo", {"--dri", "C:\\APP"}, "unknown argument \"--dri\""},
      {"--dir without its text", {"--dir"}, "--dir needs a destination"},
      {"--dir twice", {"--dir", "C:\\A", "--dir=C:\\B"}, "--dir given twice"},
      {"a control byte", {"-\x1b[2J"}, "unknown argument \"-\\x1b[2J\""},
      // A destination that the input box would not take whole: installed
      // nowhere rather than somewhere else.
      {"--dir with a tilde", {"--dir", "C:\\PROGRA~1\\APP"}, "holds \"~\", which the input box does not take"},
      {"--dir over 40 characters", {"--dir", "C:\\" + std::string(42, 'a')}, "45 characters"},
      {"--dir outside code page 437", {"--dir", "C:\\\xe6\x97\xa5\xe6\x9c\xac"}, "holds \"\xe6\x97\xa5\", which code page 437 lacks"},
      {"--dir of a tilde alone", {"--dir", "~"}, "holds \"~\""},
      {"--dir= empty", {"--dir="}, "--dir \"\" is empty"},
      {"--dir with an escape", {"--dir=C:\\\x1b[2J"}, "the control character 0x1b"},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root, scratch;
    root.Write("vlinstal.log", "[install info]\r\n");
    const std::string before = root.Listing();
    const Started started = Start(scratch, root.Path(), std::nullopt, c.arguments);
    EXPECT_EQ(started.exitCode, 2);
    EXPECT_EQ(started.out, "");
    EXPECT_TRUE(started.err.starts_with("vlinstal: ")) << started.err;
    EXPECT_NE(started.err.find(c.said), std::string::npos) << started.err;
    EXPECT_EQ(started.err.find('\n'), started.err.size() - 1) << "one line: " << started.err;
    EXPECT_EQ(started.err.find('\x1b'), std::string::npos) << started.err;
    EXPECT_EQ(root.Listing(), before);
  }
}

// The start-up errors that echo a path show its control bytes made visible,
// and the one for a current directory on no drive says how to mend it.
TEST(StartUp, PathsInStartUpErrorsAreShownSafelyWithAHint) {
  TempDir root, scratch;
  root.MakeDirs("drive");
  root.MakeDirs("package");
  root.MakeDirs("odd\x1b[2Jname");
  const std::string before = root.Listing();
  const struct {
    const char* name;
    std::string cwd;
    std::optional<std::string> drives;
    const char* said;
  } cases[] = {
      {"no drive", root / "package", "C=" + (root / "drive"), "map a drive to the package's folder, e.g. "},
      {"a control byte in the current directory", root / "odd\x1b[2Jname", "C=" + root.Path(), "odd\\x1b[2Jname"},
      {"a control byte in a drive folder", root / "package", "C=.;D=" + (root / "gone\x07"), "gone\\x07"},
      {"a malformed table", root / "package", "broken", "\"broken\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Started started = Start(scratch, c.cwd, c.drives, {});
    EXPECT_EQ(started.exitCode, 2);
    EXPECT_TRUE(started.out.empty()) << "drawn: " << started.out.size() << " bytes";
    EXPECT_NE(started.err.find(c.said), std::string::npos) << started.err;
    EXPECT_EQ(started.err.find_first_of("\x1b\x07"), std::string::npos) << started.err;
    EXPECT_EQ(root.Listing(), before);
  }
}

TEST(StartUp, DirInstallsWithNoKeys) {
  // The longest text the box takes, with letters only the box's filter lets in.
  const std::string forty = "--dir=C:\\\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f" + std::string(30, 'a');
  for (const std::string& argument : {std::string("--dir=C:\\APP"), std::string("--dir=C:/APP"), forty}) {
    SCOPED_TRACE(argument);
    TempDir root, scratch;
    root.Write("vlinstal.log", "[install info]\r\ndatafile=setup.pak\r\n[install info end]\r\n[installscript]\r\n"
                               "a\r\n5\r\n[installscript end]\r\n[userscript begin]\r\n[userscript end]\r\n");
    root.Write("setup.pak", "hello");
    const Started started = Start(scratch, root.Path(), std::nullopt, {argument});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    EXPECT_NE(started.out.find("Installation complete !"), std::string::npos) << started.out;
    const std::string folder = argument == forty ? argument.substr(9) : "APP";
    EXPECT_EQ(root.Read(folder + "/a"), "hello");
  }
}

TEST(StartUp, VersionNamesTheScreensItDraws) {
  TempDir root, scratch;
  const Started started = Start(scratch, root.Path(), "broken", {"--version"});
  EXPECT_EQ(started.exitCode, 0);
  EXPECT_EQ(started.out, "vlinstal " VLINSTAL_VERSION " (the screens of VELMORA INSTALL V1.30)\n");
}

}  // namespace
