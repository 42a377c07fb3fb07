// A destination drive that fills up or is mounted read-only, on real file
// systems: the run stops with its message and exit code 0, and what was on
// the drive before stays as it was.

#include <string>

#include <gtest/gtest.h>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::CompleteScript;
using test_support::TempDir;

// C: holds the package; D: is the folder the test mounts something on.
struct TwoDrives {
  TempDir root;
  std::string c = root / "c";
  std::string d = root / "d";
  TwoDrives() {
    root.MakeDirs("c");
    root.MakeDirs("d");
  }
  std::string Table() const { return "C=" + c + ";D=" + d; }
};

TEST(FaultDiskTest, FullDiskStopsAtTheNextEntryAndKeepsWhatWasThere) {
  TwoDrives drives;
  const std::string why = fault::WhyNoMounts(drives.d);
  if (!why.empty()) GTEST_SKIP() << why;
  fault::Mount disk;
  ASSERT_TRUE(fault::Mount::Tmpfs(disk, drives.d, "96k")) << disk.Why();
  drives.root.Write("d/keep.txt", "kept\r\n");

  const std::string pack = fault::Pattern(20000 + 400000, 7);
  drives.root.Write("c/setup.pak", pack);
  drives.root.Write("c/vlinstal.log",
                    CompleteScript({"datafile=setup.pak", "totalbytes=420004"},
                                   {"small.bin", "20000", "big.bin", "400000", "after.txt", "4"}));

  const auto outcome = test_support::RunWhole(drives.Table(), drives.c, "D:\\APP\r");
  const std::string screen = fault::ScreenText(outcome);
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_TRUE(fault::Shows(screen, fault::kCantWrite)) << screen;
  EXPECT_FALSE(fault::Shows(screen, fault::kComplete)) << screen;
  EXPECT_EQ(drives.root.Read("d/keep.txt"), "kept\r\n");
  EXPECT_EQ(drives.root.Read("d/APP/small.bin"), pack.substr(0, 20000));
  // What reached the disk of the file that did not fit is its own bytes.
  const std::string big = drives.root.Read("d/APP/big.bin");
  EXPECT_LT(big.size(), 400000U);
  EXPECT_EQ(big, pack.substr(20000, big.size()));
  EXPECT_FALSE(drives.root.Exists("d/APP/after.txt"));
}

// An append that finds no room for its whole line writes none of it, and
// the rest of the user script still runs: the file it was aimed at keeps
// exactly its bytes, also when part of the line would have fitted, and
// gets back the end mark (and what followed it) that was cut for the line.
TEST(FaultDiskTest, AppendOnAFullDiskKeepsTheFileAsItWas) {
  const struct {
    const char* name;
    std::string ini;
  } cases[] = {
      {"nothing fits", "[full]\r\n" + std::string(4096 - 8, ';')},           // exactly one page
      {"part of the line fits", "[full]\r\n" + std::string(4096 - 8 - 5, ';')},  // room for "path="
      {"the end mark is cut first", "[full]\r\n" + std::string(4096 - 8 - 6, ';') + "\x1a"},
      {"a page ending in the end mark", "[full]\r\n" + std::string(4096 - 8 - 1, ';') + "\x1a"},
      {"the end mark and bytes after it", "[full]\r\n" + std::string(4096 - 8 - 8, ';') + "\x1a" + "old\r\n\x1a\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoDrives drives;
    const std::string why = fault::WhyNoMounts(drives.d);
    if (!why.empty()) GTEST_SKIP() << why;
    fault::Mount disk;
    ASSERT_TRUE(fault::Mount::Tmpfs(disk, drives.d, "16k")) << disk.Why();
    drives.root.Write("d/full.ini", c.ini);
    fault::FillUp(drives.d);
    drives.root.Write("c/other.ini", "[other]\r\n");
    drives.root.Write("c/setup.pak", "ab");
    drives.root.Write("c/vlinstal.log", CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"},
                                                        {"addini:d:\\full.ini,path=%installdir;",
                                                         "addini:c:\\other.ini,path=%installdir;"}));

    const auto outcome = test_support::RunWhole(drives.Table(), drives.c, "C:\\APP\r");
    const std::string screen = fault::ScreenText(outcome);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(fault::Shows(screen, fault::kComplete)) << screen;
    const std::string got = drives.root.Read("d/full.ini");
    EXPECT_EQ(got.size(), c.ini.size()) << "ends in \"" << got.substr(got.size() - 12) << "\"";
    EXPECT_TRUE(got == c.ini);
    EXPECT_EQ(drives.root.Read("c/other.ini"), "[other]\r\npath=C:\\APP\r\n");
  }
}

TEST(FaultDiskTest, ReadOnlyFileSystemRefusesEveryChangeWithoutLosingAByte) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"D:\\\r", fault::kCantWrite},   // the root exists: the first file cannot be made
      {"D:\\NEW\r", fault::kNoDir},    // the destination cannot be made
      {"C:\\APP\r", fault::kComplete}, // the addini on D: fails quietly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TwoDrives drives;
    const std::string why = fault::WhyNoMounts(drives.d);
    if (!why.empty()) GTEST_SKIP() << why;
    drives.root.Write("original/old.ini", "[old]\r\n\x1a");
    drives.root.Write("original/sub/data.bin", fault::Pattern(5000));
    fault::Mount readOnly;
    ASSERT_TRUE(fault::Mount::ReadOnlyBind(readOnly, drives.root / "original", drives.d)) << readOnly.Why();
    const auto before = vlfuzz::Snapshot(drives.root / "original");

    drives.root.Write("c/setup.pak", "0123456789");
    drives.root.Write("c/vlinstal.log", CompleteScript({"datafile=setup.pak", "totalbytes=10"},
                                                        {"create dir", "sub2", "a.txt", "10"},
                                                        {"addini:d:\\old.ini,path=%installdir;"}));
    const auto outcome = test_support::RunWhole(drives.Table(), drives.c, c.keys);
    const std::string screen = fault::ScreenText(outcome);
    EXPECT_EQ(outcome.exitCode, fault::EndShown(screen));
    EXPECT_TRUE(fault::Shows(screen, c.message)) << screen;
    EXPECT_EQ(vlfuzz::Difference(before, vlfuzz::Snapshot(drives.root / "original")), "");
  }
}

}  // namespace
