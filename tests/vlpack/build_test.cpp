// vlpack build: the exact script and pack for a tree, the names it refuses,
// and its command line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::TempDir;
using vlpack_test::Lines;
using vlpack_test::Vlpack;

TEST(VlpackBuild, WritesTheScriptAndThePackOfATree) {
  TempDir src, out, io;
  src.Write("bin/tool.exe", "\r\n\x1a\n");
  src.MakeDirs("empty");
  src.Write("readme.txt", "hello");
  src.Write("\xC3\x9C" "bersicht.txt", "");  // Übersicht.txt
  io.Write("commands.txt", "move:%installdir+readme.txt,C:\\DOCS;\naddini:C:\\CFG\\a.ini,path=%installdir;\r\n"
                           "addini:C:\\CFG\\b.ini,\xC3\xBC=1;\r");
  const auto run = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "Demo \xC3\x9C", "--datafile", "demo.pak",
                               "--user-script", io / "commands.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(out.Read("vlinstal.log"),
            Lines({"[install info]", "installtitle=Demo \x9A", "datafile=demo.pak", "totalbytes=9",
                   "[install info end]", "[installscript]", "create dir", "bin", "create dir", "empty", "readme.txt",
                   "5", std::string("\x9A") + "bersicht.txt", "0", "bin\\tool.exe", "4", "[installscript end]",
                   "[userscript begin]", "move:%installdir+readme.txt,C:\\DOCS;",
                   "addini:C:\\CFG\\a.ini,path=%installdir;", "addini:C:\\CFG\\b.ini,\x81=1;",
                   "[userscript end]"}));
  EXPECT_EQ(out.Read("demo.pak"), "hello\r\n\x1a\n");
}

struct Refusal {
  const char* name;
  std::function<void(const TempDir&)> make;
  const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class VlpackBuildRefuses : public testing::TestWithParam<Refusal> {};

// Each tree holds one name that the installer could not install as it is;
// the build names it and writes nothing.
TEST_P(VlpackBuildRefuses, ATreeWithANameDosCannotHold) {
  TempDir src, out, io;
  src.Write("fine.txt", "x");
  GetParam().make(src);
  const auto run = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(out.Exists("vlinstal.log"));
  EXPECT_FALSE(out.Exists("setup.pak"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, VlpackBuildRefuses,
    testing::Values(
        Refusal{"SymbolicLink",
                [](const TempDir& d) { std::filesystem::create_symlink(d / "fine.txt", d / "link"); },
                "\"link\": a symbolic link; --dereference packs what it leads to"},
        Refusal{"Colon", [](const TempDir& d) { d.Write("sub/a:b.txt", ""); }, "\"sub/a:b.txt\": the name holds the character :"},
        Refusal{"LineEnd", [](const TempDir& d) { d.Write("two\nlines", ""); }, "a control character"},
        Refusal{"NotInCodePage437", [](const TempDir& d) { d.Write("\xE6\x97\xA5.txt", ""); }, "code page 437"},
        Refusal{"DeviceName", [](const TempDir& d) { d.Write("nul.txt", ""); }, "\"nul.txt\": the name holds a DOS device name"},
        Refusal{"CaseTwins", [](const TempDir& d) { d.Write("FINE.TXT", ""); }, "the same name as"},
        Refusal{"TrailingSpace", [](const TempDir& d) { d.MakeDirs("dir "); }, "ends in a space"},
        Refusal{"EntryKeyword", [](const TempDir& d) { d.Write("create dir", ""); }, "read as a directory entry"},
        Refusal{"PastTheCut", [](const TempDir& d) { d.Write("sub/" + std::string(35, 'n'), ""); },
                "its DOS path is 39 characters long"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A rebuild replaces the package's two files and says so; a failed one
// leaves them as they were; the author's other files stay either way.
TEST(VlpackBuild, ARebuildReplacesOnlyThePackageAndAFailedOneNothing) {
  TempDir src, out, io;
  src.Write("a.txt", "first");
  out.Write("notes.txt", "mine");
  ASSERT_EQ(Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"}).exitCode, 0);
  const std::string script = out.Read("vlinstal.log");
  src.Write("a.txt", "again");
  const auto rebuilt = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  EXPECT_EQ(rebuilt.exitCode, 0);
  EXPECT_NE(rebuilt.out.find("replacing the earlier package"), std::string::npos) << rebuilt.out;
  EXPECT_TRUE(rebuilt.out.starts_with("vlpack: 0 folders, 1 file, 5 bytes into ")) << rebuilt.out;
  src.Write("b?.txt", "");
  EXPECT_EQ(Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"}).exitCode, 1);
  std::filesystem::remove(src / "b?.txt");
  io.Write("commands.txt", "move:a,b;\n[userscript end]\n");
  const auto run = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T", "--user-script", io / "commands.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("line 2: the line holds a section marker"), std::string::npos) << run.err;
  EXPECT_EQ(out.Read("vlinstal.log"), script);
  EXPECT_EQ(out.Read("setup.pak"), "again");
  EXPECT_EQ(out.Listing(), "notes.txt\nsetup.pak\nvlinstal.log\n");
}

// The commands are judged as check judges them, at their lines in the
// file: an error stops the build, a warning does not. A command without its
// closing character would move into C:\DOC what was meant for C:\DOCS.
TEST(VlpackBuild, JudgesTheUserCommandsAtTheirLinesInTheFile) {
  TempDir src, out, io;
  src.Write("a.txt", "a");
  io.Write("commands.txt", "addini:C:\\a.ini,k=v;\r\nmove:a.txt;\r\nmove:%installdir+a.txt,C:\\DOCS\r\n"
                           "addini:C:\\a.ini,k=v \r\n");
  const auto refused = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T", "--user-script", io / "commands.txt"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("line 2: error: a move with no comma"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("line 3: error: the installer drops the last character of a command, here \"S\"; write "
                             "\"move:%installdir+a.txt,C:\\DOCS;\" instead"),
            std::string::npos)
      << refused.err;
  // A blank at the end is what it drops: the closing character takes its place.
  EXPECT_NE(refused.err.find("line 4: error: the installer drops the last character of a command, here \" \"; write "
                             "\"addini:C:\\a.ini,k=v;\" instead"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("line 1:"), std::string::npos) << refused.err;
  EXPECT_FALSE(out.Exists("vlinstal.log"));
  io.Write("commands.txt", "move:a.txt,%installdir+x;\r\n");
  const auto built = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T", "--user-script", io / "commands.txt"});
  EXPECT_EQ(built.exitCode, 0);
  EXPECT_NE(built.err.find("line 1: warning: \"%installdir\" means nothing in a move's target"), std::string::npos)
      << built.err;
}

// --dos-names warns of the names without an 8.3 form after a build as check
// does; the build still succeeds, since the installer has no 8.3 cut.
TEST(VlpackBuild, WarnsOfNamesWithoutAnEightDotThreeFormWhenAsked) {
  TempDir src, out, io;
  src.Write("longername.txt", "x");
  src.Write("short.txt", "y");
  const auto plain = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const auto run = Vlpack(io, {"build", "--dos-names", src.Path(), out.Path(), "--title", "T"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("warning: a DOS program could not open \"longername.txt\" by an 8.3 name"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("short.txt"), std::string::npos) << run.err;
}

// A tree that holds caches and scratch files: --exclude leaves them out by
// name or by path, and looks no further at what it leaves out.
TEST(VlpackBuild, LeavesOutWhatExcludeMatches) {
  TempDir src, out, io;
  src.Write("app.py", "main");
  src.Write("app.pyc", "compiled");
  src.Write("__pycache__/app.cpython-312.pyc", "compiled");
  src.Write("__pycache__/a:b", "not a DOS name, and never looked at");
  src.Write("lib/__pycache__/x", "");
  src.Write("lib/util.py", "util");
  src.Write("docs/notes.tmp", "scratch");
  src.Write("docs/guide.txt", "guide");
  src.Write("docs/deep/keep.tmp", "the path pattern's * stays within one name");
  const auto run = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T", "--exclude", "__pycache__",
                               "--exclude=*.pyc", "--exclude", "docs/*.tmp", "--exclude", "__pychache__"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("--exclude left out 4 names"), std::string::npos) << run.out;
  // A pattern that matches nothing is most likely a typo.
  EXPECT_EQ(run.err, "vlpack: warning: --exclude \"__pychache__\" matches nothing\n");
  EXPECT_EQ(out.Read("vlinstal.log"),
            Lines({"[install info]", "installtitle=T", "datafile=setup.pak", "totalbytes=55", "[install info end]",
                   "[installscript]", "create dir", "docs", "create dir", "docs\\deep", "create dir", "lib",
                   "app.py", "4", "docs\\guide.txt", "5", "docs\\deep\\keep.tmp", "42", "lib\\util.py", "4",
                   "[installscript end]", "[userscript begin]", "[userscript end]"}));
}

// A folder the build may not read is one refusal, told once.
TEST(VlpackBuild, AnUnreadableFolderIsRefusedOnce) {
  TempDir src, out, io;
  src.Write("a.txt", "a");
  src.Write("locked/b.txt", "b");
  std::filesystem::permissions(src / "locked", std::filesystem::perms::none);
  // Root reads every folder: without its capability to, it reads as others do.
  const std::string dropped = geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
  const auto run = vlpack_test::RunShell(io, io.Path(), dropped + vlpack_test::ShellQuoted(vlpack_test::VlpackPath()) +
                                                            " build " + vlpack_test::ShellQuoted(src.Path()) + " " +
                                                            vlpack_test::ShellQuoted(out.Path()) + " --title T");
  std::filesystem::permissions(src / "locked", std::filesystem::perms::owner_all);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "vlpack: \"locked\": cannot be read: Permission denied\n"
                     "vlpack: 1 name refused; rename them, or leave them out with --exclude PATTERN\n");
}

TEST(VlpackBuild, ARefusedBuildEndsWithTheCountOfRefusedNamesAndPointsAtExclude) {
  TempDir src, out, io;
  src.Write("a?.txt", "");
  src.Write("cache/b*.txt", "");
  const auto run = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.ends_with("vlpack: 2 names refused; rename them, or leave them out with --exclude PATTERN\n"))
      << run.err;
}

// Names and texts from outside reach the terminal with their control bytes
// as visible symbols: ESC as ←, BEL as •.
TEST(VlpackBuild, ShowsControlBytesOfNamesAndTextsAsSymbols) {
  TempDir src, out, io;
  src.Write("x\x1b]0;OWNED\a\x1b[2J", "");
  src.Write("y\x1b[2J\xE6\x97\xA5", "");  // and a character code page 437 lacks
  const std::vector<std::pair<std::vector<std::string>, int>> runs = {
      {{"build", src.Path(), out.Path(), "--title", "T"}, 1},
      {{"build", io.Path(), out.Path(), "--title", "T\x1b[2J"}, 1},
      {{"build", io.Path(), out.Path(), "--title", "T\x1b[2J\xE6\x97\xA5"}, 1},
      {{"build", io.Path(), out.Path(), "--title", "T", "--user-script", "none\x1b[2J"}, 1},
      {{"build", io.Path(), out.Path(), "--title", "T", "--datafile", "p\x1b[2J\x9b"}, 1},  // \x9b: no UTF-8, a C1 CSI
      {{"build", io.Path(), out.Path(), "--title", "T", "--x\x1b[2J"}, 2},
      {{"\x1b[2J"}, 2}};
  for (const auto& [args, exitCode] : runs) {
    std::string command = vlpack_test::ShellQuoted(vlpack_test::VlpackPath());
    for (const std::string& arg : args) command += " " + vlpack_test::ShellQuoted(arg);
    const auto run = vlpack_test::RunShell(io, io.Path(), command);
    EXPECT_EQ(run.exitCode, exitCode) << args.back();
    for (const char c : run.out + run.err)
      EXPECT_FALSE((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 127) << run.err;
    EXPECT_EQ(run.err.find('\x9b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\u2190[2J"), std::string::npos) << run.err;
  }
  const auto named = Vlpack(io, {"build", src.Path(), out.Path(), "--title", "T"});
  EXPECT_NE(named.err.find("\"x\u2190]0;OWNED\u2022\u2190[2J\""), std::string::npos) << named.err;
}

struct Invocation {
  const char* name;
  std::vector<std::string> args;  // "SRC" and "OUT" stand for the folders
  int exitCode;
  const char* message;            // on standard error
};

void PrintTo(const Invocation& invocation, std::ostream* out) { *out << invocation.name; }

class VlpackCommandLine : public testing::TestWithParam<Invocation> {};

TEST_P(VlpackCommandLine, RefusesWrongUsageClearly) {
  TempDir src, io;
  src.Write("a.txt", "a");
  const std::string out = io / "out";
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) {
    if (arg.starts_with("SRC")) args.push_back(src.Path() + arg.substr(3));
    else args.push_back(arg == "OUT" ? out : arg);
  }
  std::string command = vlpack_test::ShellQuoted(vlpack_test::VlpackPath());
  for (const std::string& arg : args) command += " " + vlpack_test::ShellQuoted(arg);
  const auto run = vlpack_test::RunShell(io, io.Path(), command);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out + "/vlinstal.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, VlpackCommandLine,
    testing::Values(
        Invocation{"NoCommand", {}, 2, "usage: vlpack build"},
        Invocation{"UnknownCommand", {"pack"}, 2, "unknown command \"pack\""},
        Invocation{"NoTitle", {"build", "SRC", "OUT"}, 2, "--title"},
        Invocation{"UnknownOption", {"build", "SRC", "OUT", "--title", "T", "--fast"}, 2, "unknown option --fast"},
        Invocation{"OptionWithoutValue", {"build", "SRC", "OUT", "--title"}, 2, "--title needs a value"},
        Invocation{"CheckWithoutFolder", {"check"}, 2, "usage: vlpack check"},
        Invocation{"DestinationTooLong", {"list", "SRC", "--installdir", std::string(41, 'D')}, 2, "at most 40"},
        Invocation{"TitleWithComment", {"build", "SRC", "OUT", "--title", "A#1"}, 1, "makes its line a comment"},
        Invocation{"TitleEndingTheSection", {"build", "SRC", "OUT", "--title", "[install info end]"}, 1,
                   "holds \"[install info end]\""},
        Invocation{"TitleHoldingAKey", {"build", "SRC", "OUT", "--title", "Demo totalbytes=2"}, 1,
                   "holds \"totalbytes=\", which the installer would read as that key"},
        Invocation{"TitleHoldingThePackKey", {"build", "SRC", "OUT", "--title", "a datafile=b"}, 1, "\"datafile=\""},
        Invocation{"TitleHoldingItsOwnKey", {"build", "SRC", "OUT", "--title", "installtitle=b"}, 1, "\"installtitle=\""},
        Invocation{"TitleHoldingAMarker", {"build", "SRC", "OUT", "--title", "A [userscript begin]"}, 1,
                   "holds \"[userscript begin]\", which the installer would read as a section marker"},
        Invocation{"PackHoldingAMarker", {"build", "SRC", "OUT", "--title", "T", "--datafile", "[installscript].pak"}, 1,
                   "section marker"},
        Invocation{"PackInASubfolder", {"build", "SRC", "OUT", "--title", "T", "--datafile", "sub\\a.pak"}, 1,
                   "not a plain file name"},
        Invocation{"PackNamedDot", {"build", "SRC", "OUT", "--title", "T", "--datafile", "."}, 1,
                   "--datafile \".\" names a folder, not a file"},
        Invocation{"PackNamedDotDot", {"build", "SRC", "OUT", "--title", "T", "--datafile", ".."}, 1,
                   "--datafile \"..\" names a folder, not a file"},
        Invocation{"PackNamedLikeTheScript", {"build", "SRC", "OUT", "--title", "T", "--datafile", "VLINSTAL.LOG"}, 1,
                   "the script's own name"},
        Invocation{"OutputInsideTheSource", {"build", "SRC", "SRC/pkg", "--title", "T"}, 1,
                   "lies inside the source folder"}),
    [](const testing::TestParamInfo<Invocation>& info) { return std::string(info.param.name); });

TEST(VlpackUsage, HelpGoesToStandardOutputAndSucceeds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"build", "--help"}, {"check", "-h"}, {"list", "x", "--help"}}) {
    TempDir io;
    std::string command = vlpack_test::ShellQuoted(vlpack_test::VlpackPath());
    for (const std::string& arg : args) command += " " + vlpack_test::ShellQuoted(arg);
    const auto run = vlpack_test::RunShell(io, io.Path(), command);
    EXPECT_EQ(run.exitCode, 0) << args.front();
    EXPECT_TRUE(run.out.starts_with("usage: vlpack ") || run.out.starts_with("vlpack: makes")) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
