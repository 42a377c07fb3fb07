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

// Drives C: (the package) and D:, with a disk that takes every write and
// fails to write it back mounted at D:'s folder or at a folder below it.
class OnAFailingDisk {
 public:
  explicit OnAFailingDisk(const std::string& at = "d") : disk_(Made(root_, at), root_ / "work") {}
  const test_support::FailingDisk& Disk() const { return disk_; }
  const test_support::TempDir& Root() const { return root_; }
  std::string Drives() const { return "C=" + (root_ / "c") + ";D=" + (root_ / "d"); }
  // A package of many small files.
  void LaySmallFiles(std::size_t files, std::size_t size, unsigned seed) const {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < files; ++i) entries.insert(entries.end(), {"f" + std::to_string(i), std::to_string(size)});
    root_.Write("c/setup.pak", fault::Pattern(files * size, seed));
    root_.Write("c/vlinstal.log", test_support::CompleteScript(
                                      {"datafile=setup.pak", "totalbytes=" + std::to_string(files * size)}, entries));
  }

 private:
  static std::string Made(const test_support::TempDir& root, const std::string& at) {
    for (const std::string& folder : {std::string("c"), std::string("d"), at, std::string("work")}) root.MakeDirs(folder);
    return root / at;
  }
  test_support::TempDir root_;
  test_support::FailingDisk disk_;
};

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
    const OnAFailingDisk drives(c.disk);
    if (!drives.Disk().Ready()) GTEST_SKIP() << drives.Disk().Why();
    constexpr std::size_t kFiles = 1500;
    constexpr std::size_t kSize = 12288;  // 18 MiB in all: past the mark where the flush starts early
    drives.LaySmallFiles(kFiles, kSize, 5);

    const auto outcome = test_support::RunWhole(drives.Drives(), drives.Root() / "c", "D:\\APP\r");
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite);
    // Every file was made and written: what failed was only their way to the disk.
    EXPECT_EQ(drives.Root().Read("d/APP/f" + std::to_string(kFiles - 1)).size(), kSize);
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
  const OnAFailingDisk drives;
  if (!drives.Disk().Ready()) GTEST_SKIP() << drives.Disk().Why();
  // 8.4 MiB: more than the disk holds, less than a flush in the background needs.
  drives.LaySmallFiles(700, 12288, 6);

  OtherFlush other(drives.Root() / "d");
  std::string error;
  auto machine =
      test_support::MachineBuilder(drives.Root() / "c").Drives(drives.Drives()).Keys("D:\\APP\r").Start(error);
  ASSERT_TRUE(machine) << error;
  EXPECT_EQ(RunInstaller(*machine, &other), 7);
  EXPECT_TRUE(other.flushFailed) << "the other flush met the failure first";
  EXPECT_EQ(installer_test::Message(machine->Video()), fault::kCantWrite);
}

// The user script's changes are flushed before "Installation complete !":
// an append to a disk whose write-back fails (here the test's own earlier
// writes fill it) ends the run with "Can't write to disk !" instead.
TEST(TransferFullDisk, AUserScriptWhoseWriteBackFailsIsNeverComplete) {
  const OnAFailingDisk drives;
  if (!drives.Disk().Ready()) GTEST_SKIP() << drives.Disk().Why();
  const test_support::TempDir& root = drives.Root();
  root.Write("d/filler.bin", fault::Pattern(std::size_t{8} << 20, 7));  // taken, not yet written back
  root.Write("d/setup.ini", "[setup]\r\n");
  root.Write("c/setup.pak", "ab");
  root.Write("c/vlinstal.log", test_support::CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"},
                                                            {"addini:d:\\setup.ini,path=%installdir;"}));

  const auto outcome = test_support::RunWhole(drives.Drives(), root / "c", "C:\\APP\r");
  EXPECT_EQ(outcome.exitCode, 7);
  EXPECT_EQ(installer_test::Message(outcome.video), fault::kCantWrite);
  EXPECT_EQ(root.Read("c/APP/a.txt"), "ab");
}

}  // namespace
