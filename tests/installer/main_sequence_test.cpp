// Whole runs: the sample package from start to end, a second installation,
// and the stops of the main sequence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/installer/installer_fixture.h"
#include "tests/support/test_paths.h"

using installer_test::Message;
using test_support::ScriptLines;

namespace {

test_support::RunOutcome Install(const test_support::TempDir& drive, const std::string& keys) {
  return test_support::RunWhole("C=" + drive.Path(), drive.Path(), keys);
}

// The sample package as shipped, with the folders its user commands need.
bool CopySample(const test_support::TempDir& drive, std::string& pack) {
  const std::string dir = test_support::SourceDir() + "/examples/";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  pack = read(dir + "setup.pak");
  drive.Write("vlinstal.log", read(dir + "vlinstal.log"));
  drive.Write("setup.pak", pack);
  drive.MakeDirs("docs");
  drive.Write("config/setup.ini", "[setup]\r\n");
  return pack.size() == 15360;
}

TEST(MainSequence, TypicalRunOfTheSamplePackage) {
  test_support::TempDir drive;
  std::string pack;
  if (!CopySample(drive, pack)) ADD_FAILURE() << "no sample package under " << test_support::SourceDir();
  const auto outcome = Install(drive, "C:\\EXAMPLE\r");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(Message(outcome.video), "Installation complete !");
  EXPECT_EQ(outcome.CharAt(28, 14), 'I');
  // "Example Product 2.0": 19 characters from column 40 - 10, white on green.
  EXPECT_EQ(outcome.Row(6).substr(28, 21), " Example Product 2.0 ");
  EXPECT_EQ(outcome.AttrAt(30, 6), 15 + 16 * 2);
  EXPECT_EQ(installer_test::BarCells(outcome.video), 50);
  EXPECT_EQ(drive.Read("EXAMPLE/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(drive.Read("docs/readme.txt"), pack.substr(10240));
  EXPECT_FALSE(drive.Exists("EXAMPLE/readme.txt"));
  EXPECT_EQ(drive.Read("config/setup.ini"), "[setup]\r\npath=C:\\EXAMPLE\r\n");

  // A second installation into the same place: the directory entry finds its
  // directory, the files are written again, the move finds its target taken.
  const auto again = Install(drive, "C:\\EXAMPLE\r");
  EXPECT_EQ(Message(again.video), "Installation complete !");
  EXPECT_EQ(drive.Read("EXAMPLE/bin/tool.exe"), pack.substr(0, 10240));
  EXPECT_EQ(drive.Read("EXAMPLE/readme.txt"), pack.substr(10240));
  EXPECT_EQ(drive.Read("docs/readme.txt"), pack.substr(10240));
  EXPECT_EQ(drive.Read("config/setup.ini"), "[setup]\r\npath=C:\\EXAMPLE\r\npath=C:\\EXAMPLE\r\n");
}

TEST(MainSequence, WithoutScript) {
  test_support::TempDir drive;
  drive.Write("setup.pak", "");
  const auto outcome = Install(drive, "C:\\APP\r");
  EXPECT_EQ(outcome.exitCode, 3);
  EXPECT_EQ(Message(outcome.video), "Log-file not found !");
  EXPECT_EQ(outcome.Row(25).substr(0, 21), "VELMORA INSTALL V1.30");
  EXPECT_EQ(drive.Listing(), "setup.pak\n");
}

TEST(MainSequence, PackFileNotFound) {
  for (const char* dataFile : {"datafile=missing.pak", "datafile=sub"}) {
    test_support::TempDir drive;
    drive.MakeDirs("sub");
    drive.Write("vlinstal.log", ScriptLines({"[install info]", dataFile, "[install info end]", "[installscript]",
                                             "[installscript end]", "[userscript begin]", "[userscript end]"}));
    const auto outcome = Install(drive, "C:\\APP\r");
    EXPECT_EQ(outcome.exitCode, 6) << dataFile;
    EXPECT_EQ(Message(outcome.video), "Pak-file not found !") << dataFile;
    EXPECT_TRUE(drive.IsDir("APP")) << dataFile;
  }
}

// Without "datafile=" the pack is the standard input: the bytes after the
// Enter that ended the destination.
TEST(MainSequence, PackFromStandardInput) {
  test_support::TempDir drive;
  drive.Write("vlinstal.log", ScriptLines({"[install info]", "[install info end]", "[installscript]", "a", "5",
                                           "[installscript end]", "[userscript begin]", "[userscript end]"}));
  const auto outcome = Install(drive, "C:\\APP\r\nhello");
  EXPECT_EQ(Message(outcome.video), "Installation complete !");
  EXPECT_EQ(drive.Read("APP/a"), "hello");
}

}  // namespace
