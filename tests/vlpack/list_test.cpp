// vlpack list: the entries and user commands as the installer will carry
// them out for a destination.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/vlpack/vlpack_tool.h"

namespace {

using test_support::TempDir;
using vlpack_test::Lines;

TEST(VlpackList, ShowsEachEntryAndCommandForTheDestination) {
  TempDir package, io;
  package.Write("vlinstal.log",
                Lines({"[install info]", "installtitle=Demo", "datafile=p.pak", "totalbytes=10", "[install info end]",
                       "[installscript]", "create dir", "bin", "bin\\tool.exe", "4", "empty.txt", "0",
                       "readme.txt", "6", "[installscript end]", "[userscript begin]",
                       "move:%installdir+readme.txt,c:\\;", "addini:%installdir+a.ini,path=%installdir+bin;",
                       "addini:mode=1;", "[userscript end]"}));
  package.Write("p.pak", "12345678");  // two bytes short of the sizes
  // The short pack does not change the exit code: list describes the run and leaves the verdict to
  // check.
  const auto run = vlpack_test::Vlpack(io, {"list", package.Path(), "--installdir", "D:\\PROG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "title   \"Demo\"\n"
            "pack    \"p.pak\", 8 bytes\n"
            "total   10 bytes\n"
            "into    \"D:\\PROG\"\n"
            "    8  dir     \"D:\\PROG\\bin\"\n"
            "    9  file    \"D:\\PROG\\bin\\tool.exe\", 4 bytes at 0\n"
            "   11  file    \"D:\\PROG\\empty.txt\", 0 bytes\n"
            "   13  file    \"D:\\PROG\\readme.txt\", 6 bytes at 4 (past the pack's end: byte 26 from 8)\n"
            "   17  move    \"D:\\PROG\\readme.txt\" to \"c:\\readme.txt\"\n"
            "   18  addini  \"D:\\PROG\\a.ini\" gets \"path=D:\\PROG\\bin\"\n"
            "   19  addini  the screen gets \"mode=1\"\n");
}

// The name is 4 + 72 = 76 characters. Under "C:\" the joined path has 79 and is shown whole; under
// "C:\A\" it has 81, so the last two letters are cut.
TEST(VlpackList, AtADriveRootNamesGetNoSeparatorAndLongOnesShowTheirCut) {
  TempDir package, io;
  const std::string name = "sub\\" + std::string(72, 'n');
  package.Write("vlinstal.log", Lines({"[install info]", "datafile=p.pak", "[install info end]", "[installscript]",
                                       name, "0", "[installscript end]"}));
  package.Write("p.pak", "");
  const auto atRoot = vlpack_test::Vlpack(io, {"list", package.Path(), "--installdir", "C:\\"});
  EXPECT_NE(atRoot.out.find("    5  file    \"C:\\" + name + "\", 0 bytes\n"), std::string::npos) << atRoot.out;
  // The destination is given as UTF-8 and must come back as the same UTF-8 bytes, whatever form it
  // takes in between.
  const auto umlaut = vlpack_test::Vlpack(io, {"list", package.Path(), "--installdir", "C:\\\xc3\x84"});
  EXPECT_NE(umlaut.out.find("into    \"C:\\\xc3\x84\"\n"), std::string::npos) << umlaut.out << umlaut.err;
  const auto deeper = vlpack_test::Vlpack(io, {"list", package.Path(), "--installdir", "C:\\A"});
  const std::string joined = "C:\\A\\" + name;
  EXPECT_NE(deeper.out.find("\"" + joined.substr(0, 79) + "\" (cut from \"" + joined + "\")"), std::string::npos)
      << deeper.out;
}

}  // namespace

namespace {

// The run stops at a file whose folder no entry makes: what follows it is
// never carried out, and is not listed.
TEST(VlpackList, EndsAtTheStepWhereTheInstallerStops) {
  test_support::TempDir package, io;
  package.Write("vlinstal.log", vlpack_test::Lines({"[install info]", "datafile=p.pak", "totalbytes=2",
                                                    "[install info end]", "[installscript]", "lib\\a.txt", "1",
                                                    "b.txt", "1", "[installscript end]"}));
  package.Write("p.pak", "ab");
  // Without --installdir the paths are shown under C:\APP, which the expected row below relies on.
  const auto run = vlpack_test::Vlpack(io, {"list", package.Path()});
  EXPECT_EQ(run.exitCode, 0);
  // The step that stops the run is itself listed; only what comes after it is left out. The exit
  // code stays 0 because the entries were reached, and the reason goes to standard error.
  EXPECT_NE(run.out.find("    6  file    \"C:\\APP\\lib\\a.txt\", 1 byte at 0\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("b.txt"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "vlpack list: the installer stops there with \"Can't write to disk !\"; see vlpack check\n");
}

// A run that stops before the entries (here the pack is missing) lists none,
// and says which message stops it rather than blaming the script.
TEST(VlpackList, NamesTheStopThatComesBeforeTheEntries) {
  // p.pak is deliberately not written here, so the run ends before its first entry. In contrast to
  // a stop among the entries, this gives exit code 1.
  test_support::TempDir package, io;
  package.Write("vlinstal.log", vlpack_test::Lines({"[install info]", "datafile=p.pak", "totalbytes=1",
                                                    "[install info end]", "[installscript]", "a.txt", "1",
                                                    "[installscript end]"}));
  const auto run = vlpack_test::Vlpack(io, {"list", package.Path()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out.find("a.txt"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "vlpack list: the installer stops before the entries with \"Pak-file not found !\"; see vlpack check\n");
}

}  // namespace
