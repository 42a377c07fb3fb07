// A destination that fills up while the last file is written, on a real
// small tmpfs (where the tests run as root): the failure stays pending past
// the end line, so the run stops with "Can't write to disk !" instead of
// completing; the bar is not drawn while it is pending; what reached the disk
// is the file's own bytes. And a disk whose write-back fails under many small
// files, also when that disk lies below the drive's folder or another
// process's flush meets the failure first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/run_observer.h"
#include "installer/script_markers.h"
#include "tests/installer/fault_support.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/failing_disk.h"
#include "tests/support/resolution_modes.h"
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
// Also where that disk is mounted inside the drive's folder (a USB stick
// under the folder of C:): every file system written to is flushed, not
// only the drive folder's own. Both ways of resolving names.
TEST(TransferFullDisk, SmallFilesWhoseWriteBackFailsAreNeverComplete) {
  using test_support::Resolution;
  const struct {
    const char* name;
    const char* disk;  // where the failing disk is mounted
    Resolution resolution;
  } cases[] = {
      {"the drive's own folder", "d", Resolution::kKernel},
      {"mounted inside the drive's folder", "d/APP", Resolution::kKernel},
      {"the drive's own folder, walked", "d", Resolution::kWalk},
      {"mounted inside the drive's folder, walked", "d/APP", Resolution::kWalk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::ForcedResolution forced(c.resolution);
    test_support::TempDir root;
    root.MakeDirs("c");
    root.MakeDirs(c.disk);
    root.MakeDirs("work");
    test_support::FailingDisk disk(root / c.disk, root / "work");
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    constexpr std::size_t kFiles = 1500;
    constexpr std::size_t kSize = 12288;  // 18 MiB in all: past the mark where the flush starts early
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < kFiles; ++i)
      entries.insert(entries.end(), {"f" + std::to_string(i), std::to_string(kSize)});
    root.Write("c/setup.pak", fault::Pattern(kFiles * kSize, 5));
    root.Write("c/vlinstal.log", test_support::CompleteScript(
                                     {"datafile=setup.pak", "totalbytes=" + std::to_string(kFiles * kSize)}, entries));

    const auto outcome = test_support::RunWhole("C=" + (root / "c") + ";D=" + (root / "d"), root / "c", "D:\\APP\r");
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite);
    // Every file was made and written: what failed was only their way to the disk.
    EXPECT_EQ(root.Read("d/APP/f" + std::to_string(kFiles - 1)).size(), kSize);
  }
}

// Another process flushes a folder's file system once the run has read the
// end of its entries, before the run's own flush.
class OtherFlush final : public RunObserver {
 public:
  explicit OtherFlush(std::string folder) : folder_(std::move(folder)) {}
  void LineRead(const Run& run, int /*line*/) override {
    if (EndsEntries(run.ScriptLine)) flushFailed = std::system(("sync -f " + folder_ + " 2>/dev/null").c_str()) != 0;
  }
  bool flushFailed = false;

 private:
  std::string folder_;
};

// Someone else flushes the disk after the files went in and before the run
// does (`sync -f` in another terminal): the kernel tells the write-back
// failure to every file open when it happened, so the run's own flush,
// through a descriptor it has kept since before its first write there,
// still learns of it.
TEST(TransferFullDisk, AWriteBackFailureAnotherFlushMetFirstIsStillTold) {
  test_support::TempDir root;
  root.MakeDirs("c");
  root.MakeDirs("d");
  root.MakeDirs("work");
  test_support::FailingDisk disk(root / "d", root / "work");
  if (!disk.Ready()) GTEST_SKIP() << disk.Why();
  constexpr std::size_t kFiles = 700;
  constexpr std::size_t kSize = 12288;  // 8.4 MiB: more than the disk holds, less than a flush in the background needs
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < kFiles; ++i) entries.insert(entries.end(), {"f" + std::to_string(i), std::to_string(kSize)});
  root.Write("c/setup.pak", fault::Pattern(kFiles * kSize, 6));
  root.Write("c/vlinstal.log",
             test_support::CompleteScript({"datafile=setup.pak", "totalbytes=" + std::to_string(kFiles * kSize)}, entries));

  OtherFlush other(root / "d");
  std::string error;
  auto machine = test_support::MachineBuilder(root / "c")
                     .Drives("C=" + (root / "c") + ";D=" + (root / "d"))
                     .Keys("D:\\APP\r")
                     .Start(error);
  ASSERT_TRUE(machine) << error;
  EXPECT_EQ(RunInstaller(*machine, &other), 7);
  EXPECT_TRUE(other.flushFailed) << "the other flush met the failure first";
  EXPECT_EQ(installer_test::Message(machine->Video()), fault::kCantWrite);
}

// The user script's changes are flushed before "Installation complete !":
// an append to a disk whose write-back fails (here the test's own earlier
// writes fill it) ends the run with "Can't write to disk !" instead.
TEST(TransferFullDisk, AUserScriptWhoseWriteBackFailsIsNeverComplete) {
  test_support::TempDir root;
  root.MakeDirs("c");
  root.MakeDirs("d");
  root.MakeDirs("work");
  test_support::FailingDisk disk(root / "d", root / "work");
  if (!disk.Ready()) GTEST_SKIP() << disk.Why();
  root.Write("d/filler.bin", fault::Pattern(std::size_t{8} << 20, 7));  // taken, not yet written back
  root.Write("d/setup.ini", "[setup]\r\n");
  root.Write("c/setup.pak", "ab");
  root.Write("c/vlinstal.log", test_support::CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"},
                                                            {"addini:d:\\setup.ini,path=%installdir;"}));

  const auto outcome = test_support::RunWhole("C=" + (root / "c") + ";D=" + (root / "d"), root / "c", "C:\\APP\r");
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite);
  EXPECT_EQ(root.Read("c/APP/a.txt"), "ab");
}
