// A destination that fills up while the last file is written, on a real
// small tmpfs (where the tests run as root): the failure stays pending past
// the end line, so the run stops with "Can't write to disk !" instead of
// completing; the bar is not drawn while it is pending; what reached the disk
// is the file's own bytes. And a disk whose write-back fails under many small
// files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer/fault_support.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(TransferFullDisk, FailureInTheLastEntryIsNeverComplete) {
  const struct {
    const char* name;
    const char* size;          // of the tmpfs
    std::vector<std::size_t> files;
    int cells;                 // the bar as the last redraw before the failure left it
  } cases[] = {
      // 4096 of 400000 is one cell; the failed copy still counts its bytes,
      // and the redraw after it (26 cells) draws nothing.
      {"the copy fails", "64k", {4096, 200000}, 1},
      // The last file is small enough to wait in the buffer: its close fails.
      {"the close fails", "64k", {65536, 100}, 8},
  };
  for (const auto& c : cases) {
    test_support::TempDir root;
    root.MakeDirs("c");
    root.MakeDirs("d");
    const std::string why = fault::WhyNoMounts(root / "d");
    if (!why.empty()) GTEST_SKIP() << why;
    fault::Mount disk;
    ASSERT_TRUE(fault::Mount::Tmpfs(disk, root / "d", c.size)) << disk.Why();

    std::vector<std::string> entries;
    std::size_t packSize = 0;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      entries.insert(entries.end(), {"f" + std::to_string(i), std::to_string(c.files[i])});
      packSize += c.files[i];
    }
    const std::string pack = fault::Pattern(packSize, 3);
    root.Write("c/setup.pak", pack);
    root.Write("c/vlinstal.log", test_support::CompleteScript({"datafile=setup.pak", "totalbytes=400000"}, entries));

    const auto outcome = test_support::RunWhole("C=" + (root / "c") + ";D=" + (root / "d"), root / "c", "D:\\APP\r");
    EXPECT_EQ(outcome.exitCode, 7) << c.name;
    EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite) << c.name;
    EXPECT_EQ(installer_test::BarCells(outcome.video), c.cells) << c.name;
    std::size_t offset = 0;
    for (std::size_t i = 0; i + 1 < c.files.size(); ++i) {
      EXPECT_EQ(root.Read("d/APP/f" + std::to_string(i)), pack.substr(offset, c.files[i])) << c.name;
      offset += c.files[i];
    }
    const std::string last = root.Read("d/APP/f" + std::to_string(c.files.size() - 1));
    EXPECT_LT(last.size(), c.files.back()) << c.name;
    EXPECT_EQ(last, pack.substr(offset, last.size())) << c.name;
  }
}

}  // namespace

// Thousands of small files on a disk that takes every write and fails to
// write them back: the drive's flush in the background meets the failure
// first, and the run still ends with "Can't write to disk !", never complete.
TEST(TransferFullDisk, SmallFilesWhoseWriteBackFailsAreNeverComplete) {
  test_support::TempDir root;
  root.MakeDirs("c");
  root.MakeDirs("d");
  root.MakeDirs("work");
  test_support::FailingDisk disk(root / "d", root / "work");
  if (!disk.Ready()) GTEST_SKIP() << disk.Why();
  constexpr std::size_t kFiles = 1500;
  constexpr std::size_t kSize = 12288;  // 18 MiB in all: past the mark where the flush starts early
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < kFiles; ++i) entries.insert(entries.end(), {"f" + std::to_string(i), std::to_string(kSize)});
  root.Write("c/setup.pak", fault::Pattern(kFiles * kSize, 5));
  root.Write("c/vlinstal.log",
             test_support::CompleteScript({"datafile=setup.pak", "totalbytes=" + std::to_string(kFiles * kSize)}, entries));

  const auto outcome = test_support::RunWhole("C=" + (root / "c") + ";D=" + (root / "d"), root / "c", "D:\\APP\r");
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite);
  // Every file was made and written: what failed was only their way to the disk.
  EXPECT_EQ(root.Read("d/APP/f" + std::to_string(kFiles - 1)).size(), kSize);
}
