// The user commands that failed, told once the run has ended: the real
// program's standard error holds one line for each, in the order of the
// script, naming the command's line, what it was to do and why it failed
// in plain words; the screen and the exit code are as always. Failures of
// the host that no disk gives on demand (a cut back that fails, a rename
// whose removal fails) are injected with strace. And in a real terminal
// the lines stand below the restored picture.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"
#include "tests/installer/fault_support.h"
#include "tests/support/test_builder.h"

namespace e2e {
namespace {

using test_support::RunProgram;
using test_support::TempDir;

// The folder of a case: c/ (C:, the package), d/ (D:), and what the case
// mounts there, undone before the folder goes.
struct Drives {
  TempDir dir;
  std::vector<std::unique_ptr<fault::Mount>> mounts;
};

struct Case {
  const char* name;
  std::vector<std::string> user;  // the user script; its first line is the script's tenth
  std::vector<std::string> told;  // the lines on standard error, after "vlinstal: "
  // Lays out the drives beyond the package; the reason to skip, or "".
  std::function<std::string(Drives&)> lay = [](Drives& /*drives*/) { return std::string(); };
  std::vector<std::string> injected = {};  // strace's fault injection, for the host calls no disk fails on demand
  std::function<void(const TempDir&)> check = [](const TempDir& /*dir*/) {};
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// An ini file as on a full disk: room for five bytes more in its page.
const std::string kIni = "[full]\r\n" + std::string(4096 - 8 - 5, ';');

std::string FullDisk(Drives& drives) {
  if (std::string why = fault::WhyNoMounts(drives.dir / "d"); !why.empty()) return why;
  drives.mounts.push_back(std::make_unique<fault::Mount>());
  if (!fault::Mount::Tmpfs(*drives.mounts.back(), drives.dir / "d", "16k")) return drives.mounts.back()->Why();
  drives.dir.Write("d/full.ini", kIni);
  fault::FillUp(drives.dir / "d");
  return {};
}

// C:\DOCS, where the moves go.
std::string DocsFolder(Drives& drives) {
  drives.dir.MakeDirs("c/docs");
  return {};
}

std::string WhyNoStrace() {
  return RunProgram({"strace", "-f", "-qq", "-o", "/dev/null", "true"}).status == 0 ? ""
                                                                                      : "strace cannot trace here";
}

// Where the host lacks the rename that never replaces, a move makes the
// new name and removes the old; here the removal fails (the first time
// only, or every time).
std::vector<std::string> RenameByLinks(const std::string& removals) {
  return {"-e", "trace=renameat2,unlinkat", "-e", "inject=renameat2:error=EINVAL", "-e",
          "inject=unlinkat:error=EPERM" + removals};
}

std::vector<Case> Cases() {
  const std::string moveA = "moving \"C:\\APP\\a.txt\" to \"c:\\docs\\a.txt\" failed: ";
  return {
      {"a reinstall, the target there already",
       {"move:%installdir+a.txt,c:\\docs;", "addini:c:\\setup.ini,x=1;"},
       {"line 10 of the script: " + moveA + "the target exists"},
       [](Drives& drives) {
         drives.dir.Write("c/docs/a.txt", "old");
         drives.dir.Write("c/setup.ini", "[s]\r\n");
         return std::string();
       },
       {},
       [](const TempDir& dir) {
         EXPECT_EQ(dir.Read("c/docs/a.txt"), "old");
         EXPECT_EQ(dir.Read("c/APP/a.txt"), "ab");
         EXPECT_EQ(dir.Read("c/setup.ini"), "[s]\r\nx=1\r\n") << "the command after it ran";
       }},
      {"moves: no source, another drive, no comma",
       {"move:%installdir+none.txt,c:\\docs;", "move:%installdir+a.txt,d:\\;", "move:a.txt;"},
       {"line 10 of the script: moving \"C:\\APP\\none.txt\" to \"c:\\docs\\none.txt\" failed: the source is missing",
        "line 11 of the script: moving \"C:\\APP\\a.txt\" to \"d:\\a.txt\" failed: the target is on another drive",
        "line 12 of the script: the move names no source: it holds no comma between a source and a target"},
       DocsFolder},
      {"appends: no file, no folder, a file of two names",
       {"addini:c:\\none.ini,x=1;", "addini:c:\\nodir\\a.ini,x=1;", "addini:c:\\linked.ini,x=1;"},
       {"line 10 of the script: adding \"x=1\" to \"c:\\none.ini\" failed: the file is missing",
        "line 11 of the script: adding \"x=1\" to \"c:\\nodir\\a.ini\" failed: a folder on the way is missing",
        "line 12 of the script: adding \"x=1\" to \"c:\\linked.ini\" failed: the file has more than one link"},
       [](Drives& drives) {
         drives.dir.Write("c/linked.ini", "[l]\r\n");
         return link((drives.dir / "c/linked.ini").c_str(), (drives.dir / "c/other.ini").c_str()) == 0
                    ? std::string()
                    : std::string("no hard link here");
       },
       {},
       [](const TempDir& dir) { EXPECT_EQ(dir.Read("c/other.ini"), "[l]\r\n"); }},
      {"a write-protected disk",
       {"addini:d:\\old.ini,x=1;"},
       {"line 10 of the script: adding \"x=1\" to \"d:\\old.ini\" failed: the disk is write-protected"},
       [](Drives& drives) {
         if (std::string why = fault::WhyNoMounts(drives.dir / "d"); !why.empty()) return why;
         drives.dir.Write("original/old.ini", "[o]\r\n");
         drives.mounts.push_back(std::make_unique<fault::Mount>());
         return fault::Mount::ReadOnlyBind(*drives.mounts.back(), drives.dir / "original", drives.dir / "d")
                    ? std::string()
                    : drives.mounts.back()->Why();
       }},
      {"a full disk",
       {"addini:d:\\full.ini,path=%installdir;"},
       {"line 10 of the script: adding \"path=C:\\APP\" to \"d:\\full.ini\" failed: the disk is full"},
       FullDisk,
       {},
       [](const TempDir& dir) { EXPECT_TRUE(dir.Read("d/full.ini") == kIni); }},
      {"a full disk, and the cut back fails",
       {"addini:d:\\full.ini,path=%installdir;"},
       {"line 10 of the script: adding \"path=C:\\APP\" to \"d:\\full.ini\" failed: writing failed, and the file "
        "could not be put back as it was: it now holds part of the line"},
       FullDisk,
       {"-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EIO"},
       [](const TempDir& dir) { EXPECT_TRUE(dir.Read("d/full.ini") == kIni + "path=") << "what the disk took"; }},
      {"a move by two names whose old name stays",
       {"move:%installdir+a.txt,c:\\docs;"},
       {"line 10 of the script: " + moveA + "access was denied"},
       DocsFolder,
       RenameByLinks(":when=1"),
       [](const TempDir& dir) {
         EXPECT_FALSE(dir.Exists("c/docs/a.txt")) << "nothing under the new name";
         EXPECT_EQ(dir.Read("c/APP/a.txt"), "ab");
       }},
      {"a move by two names that cannot be undone",
       {"move:%installdir+a.txt,c:\\docs;"},
       {"line 10 of the script: " + moveA +
        "the move failed half-way and could not be undone: the file is now under both names"},
       DocsFolder,
       RenameByLinks(""),
       [](const TempDir& dir) {
         EXPECT_EQ(dir.Read("c/docs/a.txt"), "ab");
         EXPECT_EQ(dir.Read("c/APP/a.txt"), "ab");
       }},
  };
}

class FailedCommands : public ::testing::TestWithParam<Case> {};

TEST_P(FailedCommands, AreToldOnStandardErrorAndTheRunCompletes) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  const Case& c = GetParam();
  Drives drives;
  drives.dir.MakeDirs("d");
  drives.dir.Write("c/setup.pak", "ab");
  drives.dir.Write("c/vlinstal.log",
                   test_support::CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"}, c.user));
  if (std::string why = c.lay(drives); !why.empty()) GTEST_SKIP() << why;
  const std::string shell =
      "dir=$1; shift; cd \"$dir/c\" && VLINSTAL_DRIVES=\"C=$dir/c;D=$dir/d\" \"$@\" --dir 'C:\\APP' "
      "> \"$dir/screen.txt\" 2> \"$dir/err\"; echo $?";
  std::vector<std::string> line = {"sh", "-c", shell, "sh", drives.dir.Path()};
  if (!c.injected.empty()) {
    if (std::string why = WhyNoStrace(); !why.empty()) GTEST_SKIP() << why;
    // The sanitizers' leak check cannot run under strace (in their build).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    line.push_back("env");
    line.push_back("ASAN_OPTIONS=" + (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") + "detect_leaks=0");
    line.insert(line.end(), {"strace", "-f", "-qq", "-o", "/dev/null"});
    line.insert(line.end(), c.injected.begin(), c.injected.end());
    line.emplace_back("--");
  }
  line.push_back(Binary());
  const auto run = RunProgram(line);
  EXPECT_EQ(run.output, "0\n");
  EXPECT_NE(drives.dir.Read("screen.txt").find("Installation complete !"), std::string::npos)
      << drives.dir.Read("screen.txt");
  std::string told;
  for (const std::string& wanted : c.told) told += "vlinstal: " + wanted + "\n";
  EXPECT_EQ(drives.dir.Read("err"), told);
  c.check(drives.dir);
}

INSTANTIATE_TEST_SUITE_P(Commands, FailedCommands, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The case's words, each begun with a capital.
                           std::string name;
                           bool wordStarts = true;
                           for (const char ch : std::string(info.param.name)) {
                             const bool letter = std::isalnum(static_cast<unsigned char>(ch)) != 0;
                             if (letter) name += wordStarts ? static_cast<char>(std::toupper(ch)) : ch;
                             wordStarts = !letter;
                           }
                           return name;
                         });

// In a terminal, a reinstall of the sample package whose moved file is
// there already: the finished picture, and below it, once the terminal is
// restored, the line that tells of the move (wrapped at the terminal's
// edge), then the shell's prompt.
TEST(FailedCommandsInATerminal, StandBelowTheRestoredPicture) {
  E2E_REQUIRE_TMUX();
  InstallerPane pane({.errorsOnTerminal = true});
  pane.Dir().Write("c/docs/readme.txt", "an older readme");
  ASSERT_TRUE(pane.StartAndTypeIntoInputBox("C:\\EXAMPLE"));
  pane.Tmux().SendKeys({"Enter"});
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  const std::string told =
      "vlinstal: line 17 of the script: moving \"C:\\EXAMPLE\\readme.txt\" to \"c:\\docs\\readme.txt\" failed: "
      "the target exists";
  DosPicture wanted = Finished(80, 30);
  wanted.PutGlyphs(1, 26, test_support::kTerminalColours, told.substr(0, 80));
  wanted.PutGlyphs(1, 27, test_support::kTerminalColours, told.substr(80));
  wanted.PutGlyphs(1, 28, test_support::kTerminalColours, "DONE$");
  wanted.SetCursor(7, 28);
  std::string differences;
  EXPECT_TRUE(pane.WaitForPicture(wanted, differences)) << differences;
  EXPECT_EQ(pane.Dir().Read("c/docs/readme.txt"), "an older readme");
}

}  // namespace
}  // namespace e2e
