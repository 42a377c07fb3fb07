// vlpack check: a sound package passes, and each broken one gives its
// message at its line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/broken_packages.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::TempDir;
using vlpack_test::Broken;
using vlpack_test::BrokenPackages;
using vlpack_test::Lines;
using vlpack_test::SoundScript;

class VlpackCheck : public testing::TestWithParam<Broken> {};

TEST_P(VlpackCheck, ReportsTheFaultAtItsLine) {
  TempDir package, io;
  if (!GetParam().script.empty()) package.Write("vlinstal.log", GetParam().script);
  package.Write("p.pak", GetParam().pack);
  const auto run = vlpack_test::Vlpack(io, {"check", package.Path()});
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out;
  EXPECT_NE(run.out.find(GetParam().message), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Packages, VlpackCheck, testing::ValuesIn(BrokenPackages()),
                         [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

TEST(VlpackCheck, PassesASoundPackageWhateverItsLineEnds) {
  for (const std::string end : {"\r\n", "\r"}) {
    TempDir package, io;
    std::string script;
    for (const std::string& line : SoundScript()) script += line + end;
    package.Write("VLINSTAL.LOG", script);
    package.Write("P.PAK", "abc");
    const auto run = vlpack_test::Vlpack(io, {"check", package.Path()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
  }
}

}  // namespace

namespace {

using vlpack_test::Replaced;

// vlpack check with arguments on a package of the given lines (pack "abc").
vlpack_test::ToolRun CheckWith(const std::vector<std::string>& lines, std::initializer_list<std::string> extra = {},
                               const std::string& pack = "abc") {
  TempDir package, io;
  package.Write("vlinstal.log", Lines(lines));
  package.Write("p.pak", pack);
  std::string command = vlpack_test::ShellQuoted(vlpack_test::VlpackPath()) + " check " +
                        vlpack_test::ShellQuoted(package.Path());
  for (const std::string& arg : extra) command += " " + vlpack_test::ShellQuoted(arg);
  return vlpack_test::RunShell(io, io.Path(), command);
}

// A title holding another key is read as both, as the installer reads it:
// the total that counts is the last one set.
TEST(VlpackCheck, JudgesALineWithSeveralKeysAsTheInstallerReadsIt) {
  const auto titleFirst = CheckWith(Replaced(2, {"installtitle=Demo totalbytes=2", "datafile=p.pak"}));
  EXPECT_EQ(titleFirst.exitCode, 0) << titleFirst.out;
  EXPECT_NE(titleFirst.out.find("vlinstal.log:2: warning: the line holds installtitle= and totalbytes=: the installer "
                                "takes its value \"Demo totalbytes=2\" for each, and as totalbytes= it reads as 0"),
            std::string::npos)
      << titleFirst.out;
  const auto titleLast = CheckWith(Replaced(4, {"installtitle=Demo totalbytes=2", "[install info end]"}));
  EXPECT_EQ(titleLast.exitCode, 1) << titleLast.out;
  EXPECT_NE(titleLast.out.find("vlinstal.log:4: error: totalbytes= gives 0, but the sizes add up to 3"),
            std::string::npos)
      << titleLast.out;
}

TEST(VlpackCheck, WarnsOfATitleThatRunsOverItsFrame) {
  const auto fits = CheckWith(Replaced(2, {"datafile=p.pak", "installtitle=" + std::string(58, 't')}));
  EXPECT_EQ(fits.out, "0 errors, 0 warnings\n");
  const auto over = CheckWith(Replaced(2, {"datafile=p.pak", "installtitle=" + std::string(59, 't')}));
  EXPECT_EQ(over.exitCode, 0);
  EXPECT_NE(over.out.find("vlinstal.log:3: warning: the title \"" + std::string(59, 't') +
                          "\" is 59 characters long: it runs over the frame"),
            std::string::npos)
      << over.out;
}

TEST(VlpackCheck, WarnsOfAMoveFromTheDestinationThatNamesNoFileOfThePackage) {
  const auto run = CheckWith(Replaced(12, {"move:%installdir+bin\\b.txt,C:\\X;", "move:%installdir+bin,C:\\X;"}));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("vlinstal.log:12: warning: the move's source \"C:\\APP\\bin\\b.txt\" names no file or folder "
                         "of the package"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("vlinstal.log:13:"), std::string::npos) << run.out;  // a folder of the package
}

TEST(VlpackCheck, WarnsOfNamesWithoutAnEightDotThreeFormWhenAsked) {
  const std::vector<std::string> script =
      Replaced(7, {"bin folder", "bin folder\\a.txt", "3", "[installscript end]", "[userscript begin]",
                   "move:%installdir+bin folder\\a.txt,C:\\X;"}, 6);
  EXPECT_EQ(CheckWith(script).out, "0 errors, 0 warnings\n");
  const auto asked = CheckWith(script, {"--dos-names"});
  EXPECT_EQ(asked.exitCode, 0);
  EXPECT_NE(asked.out.find("vlinstal.log:7: warning: a DOS program could not open \"bin folder\" by an 8.3 name"),
            std::string::npos)
      << asked.out;
  EXPECT_NE(asked.out.find("0 errors, 2 warnings"), std::string::npos) << asked.out;
}

// The destination is typed as the user would: on another drive, or one so
// long that DOS cuts the names under it.
TEST(VlpackCheck, RunsThePackageForTheDestinationGiven) {
  EXPECT_EQ(CheckWith(SoundScript(), {"--installdir", "D:\\GAMES\\NEW"}).out, "0 errors, 0 warnings\n");
  const auto cut = CheckWith(Replaced(8, {"bin\\" + std::string(40, 'n')}), {"--installdir", "C:\\" + std::string(37, 'D')});
  EXPECT_NE(cut.out.find("vlinstal.log:8: warning: the name is 44 characters long"), std::string::npos) << cut.out;
  const auto missing = CheckWith(SoundScript(), {"--installdir", "Q:\\A\\B\\C\\D\\E"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.out.find("error: the destination \"Q:\\A\\B\\C\\D\\E\" cannot be made (the installer shows \"Could "
                             "not create directory !\")"),
            std::string::npos)
      << missing.out;
  EXPECT_EQ(CheckWith(SoundScript(), {"--installdir", "C:\\\x1b"}).exitCode, 2);
  // What the input box takes, its letters beyond ASCII too, and nothing else.
  EXPECT_EQ(CheckWith(SoundScript(), {"--installdir", "C:\\\xc3\x84RGER\\\xc3\x9f"}).out, "0 errors, 0 warnings\n");
  const auto tilde = CheckWith(SoundScript(), {"--installdir", "C:\\PROGRA~1"});
  EXPECT_EQ(tilde.exitCode, 2);
  EXPECT_NE(tilde.err.find("--installdir \"C:\\PROGRA~1\" holds \"~\", which the input box does not take"),
            std::string::npos)
      << tilde.err;
}

// A destination on another drive needs no folder to stand for it: where no
// temporary folder can be made (here: TMPDIR in /proc), the check runs as
// ever (it once found the drive unmapped and the destination not made).
TEST(VlpackCheck, ADestinationOnAnotherDriveNeedsNoTemporaryFolder) {
  TempDir package, io;
  package.Write("vlinstal.log", Lines(SoundScript()));
  package.Write("p.pak", "abc");
  const auto run = vlpack_test::RunShell(io, io.Path(),
                                         "TMPDIR=/proc " + vlpack_test::ShellQuoted(vlpack_test::VlpackPath()) +
                                             " check " + vlpack_test::ShellQuoted(package.Path()) +
                                             " --installdir 'D:\\APP'");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "0 errors, 0 warnings\n");
}

// Names from the package reach the terminal with their control bytes shown
// as glyphs, never raw.
TEST(VlpackCheck, ShowsControlBytesOfThePackageAsGlyphs) {
  std::string name = "bin\\x";
  name += '\0';
  name += "\x1b]0;OWNED\a";
  const auto run = CheckWith(Replaced(8, {name}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("DOS refuses the name"), std::string::npos) << run.out;
  for (const char c : run.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
}

}  // namespace
