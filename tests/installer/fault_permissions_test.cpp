// Files the user may not write or read, and a pack that is no file: the run
// ends with the message these give, exit code 0, and nothing that was there
// before is changed. Runs as the user nobody where the tests run as root, so
// that the modes bind.

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::CompleteScript;
using test_support::TempDir;

// Drive C: with the package, open to the unprivileged user.
struct Package {
  TempDir root;
  std::string c = root / "c";
  Package(const std::string& script, const std::string& pack) {
    root.Write("c/vlinstal.log", script);
    root.Write("c/setup.pak", pack);
    chmod(root.Path().c_str(), 0755);
  }
  // Everything below C: belongs to the unprivileged user from here on.
  void HandOver() const {
    fault::GiveToNobody(c);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(c))
      fault::GiveToNobody(entry.path().string());
  }
  fault::ChildOutcome Install(const std::string& keys) const {
    return fault::RunUnprivileged("C=" + c, c, keys);
  }
};

TEST(FaultPermissionsTest, ReadOnlyTargetFileIsNeitherEmptiedNorReplaced) {
  Package package(CompleteScript({"datafile=setup.pak", "totalbytes=8"}, {"first.txt", "4", "locked.txt", "4"}), "abcdwxyz");
  package.root.Write("c/APP/locked.txt", "precious\r\n");
  package.HandOver();
  chmod((package.root / "c/APP/locked.txt").c_str(), 0444);

  const auto outcome = package.Install("C:\\APP\r");
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_TRUE(fault::Shows(outcome.screen, fault::kCantWrite)) << outcome.screen;
  EXPECT_EQ(package.root.Read("c/APP/first.txt"), "abcd");
  EXPECT_EQ(package.root.Read("c/APP/locked.txt"), "precious\r\n");
}

TEST(FaultPermissionsTest, ReadOnlyIniFileLosesTheLineButNotItsContents) {
  Package package(CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"},
                                 {"addini:c:\\locked.ini,path=%installdir;", "addini:c:\\open.ini,path=%installdir;"}),
                  "ab");
  package.root.Write("c/locked.ini", "[x]\r\n\x1a");
  package.root.Write("c/open.ini", "[y]\r\n");
  package.HandOver();
  chmod((package.root / "c/locked.ini").c_str(), 0444);

  const auto outcome = package.Install("C:\\APP\r");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(fault::Shows(outcome.screen, fault::kComplete)) << outcome.screen;
  EXPECT_EQ(package.root.Read("c/locked.ini"), "[x]\r\n\x1a");
  // The failure left nothing pending: the next command still ran.
  EXPECT_EQ(package.root.Read("c/open.ini"), "[y]\r\npath=C:\\APP\r\n");
}

// A drive's folder that its user may write into but not list (here: the
// package's own folder, the files installed into a folder made in it). Names
// there are found by their exact spelling, and the flush at the end needs no
// listing either: the installation completes.
TEST(FaultPermissionsTest, AFolderThatCanBeWrittenButNotListedIsInstalledInto) {
  Package package(CompleteScript({"datafile=setup.pak", "totalbytes=8"}, {"create dir", "sub", "a.txt", "4",
                                                                          "sub\\b.txt", "4"}),
                  "abcdwxyz");
  // Written into and entered by everyone, listed by none but root; the run
  // is the user nobody where the tests run as root.
  chmod(package.c.c_str(), 0333);
  const auto outcome = package.Install("C:\\APP\r");
  chmod(package.c.c_str(), 0755);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(fault::Shows(outcome.screen, fault::kComplete)) << outcome.screen;
  EXPECT_EQ(package.root.Read("c/APP/a.txt"), "abcd");
  EXPECT_EQ(package.root.Read("c/APP/sub/b.txt"), "wxyz");
}

TEST(FaultPermissionsTest, PackThatCannotBeReadIsNotFound) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "the pack is a directory" : "the pack is unreadable");
    Package package(CompleteScript({"datafile=setup.pak", "totalbytes=4"}, {"a.txt", "4"}), "abcd");
    if (directory) {
      std::filesystem::remove(package.root / "c/setup.pak");
      package.root.MakeDirs("c/setup.pak/inner");
    }
    package.HandOver();
    if (!directory) chmod((package.root / "c/setup.pak").c_str(), 0);
    const auto before = vlfuzz::Snapshot(package.c);

    const auto outcome = package.Install("C:\\\r");
    EXPECT_EQ(outcome.exitCode, 6);
    EXPECT_TRUE(fault::Shows(outcome.screen, fault::kNoPack)) << outcome.screen;
    EXPECT_EQ(vlfuzz::Difference(before, vlfuzz::Snapshot(package.c)), "");
  }
}

}  // namespace
