// The drives' flush in the background: it starts only once enough has
// gathered, on a thread that takes none of the run's signals and is gone
// after the flush at the end; a write-back failure that it meets, which the
// kernel tells only once, still makes the flush at the end fail.

#include "platform/write_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/dos_fs.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::WriteBehind;

std::size_t ThreadCount() {
  std::size_t count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

// The blocked signals of the process's threads other than this one, from
// the kernel's own report.
std::vector<unsigned long long> OtherThreadsBlocked() {
  std::vector<unsigned long long> masks;
  const std::string self = std::to_string(gettid());
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = tasks == nullptr ? nullptr : readdir(tasks)) {
    if (entry->d_name[0] == '.' || self == entry->d_name) continue;
    std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::strtoull(line.c_str() + 7, nullptr, 16));
  }
  if (tasks != nullptr) closedir(tasks);
  return masks;
}

bool Blocks(unsigned long long mask, int sig) { return ((mask >> (sig - 1)) & 1ULL) != 0; }

TEST(WriteBehind, StartsPastItsMarkOnAThreadThatTakesNoSignalAndEndsWithTheFlush) {
  test_support::TempDir temp;
  const int root = open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  const std::size_t before = ThreadCount();
  {
    WriteBehind behind;
    behind.Wrote(2, root, WriteBehind::kStartAfter - 1);
    behind.Wrote(3, root, WriteBehind::kStartAfter - 1);  // each drive gathers its own
    EXPECT_EQ(ThreadCount(), before);
    behind.Wrote(2, root, 1);
    EXPECT_EQ(ThreadCount(), before + 1);
    const auto masks = OtherThreadsBlocked();
    ASSERT_EQ(masks.size(), before);  // this test's process runs one thread of its own
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP, SIGPIPE})
      EXPECT_TRUE(Blocks(masks.back(), sig)) << sig;
    EXPECT_EQ(behind.Finish(), 0);
    EXPECT_EQ(ThreadCount(), before);
    behind.Wrote(3, root, WriteBehind::kStartAfter - 1);  // Finish forgot what had gathered
    EXPECT_EQ(ThreadCount(), before);
  }
  close(root);
}

TEST(WriteBehind, AFailureMetInTheBackgroundFailsTheFlushAtTheEnd) {
  test_support::TempDir temp;
  temp.MakeDirs("disk");
  temp.MakeDirs("work");
  test_support::FailingDisk disk(temp / "disk", temp / "work");
  if (!disk.Ready()) GTEST_SKIP() << disk.Why();
  {
    std::string error;
    const auto table = platform::DriveTable::Parse(("C=" + temp / "disk").c_str(), temp.Path(), error);
    ASSERT_TRUE(table) << error;
    auto fs = platform::DosFs::Start(*table, temp / "disk", error);
    ASSERT_TRUE(fs) << error;
    // One write past the mark: the flush in the background takes all of it,
    // meets the failure, and the flush at the end finds nothing left to fail.
    const std::string bytes(WriteBehind::kStartAfter, 'x');
    platform::DosHandle file;
    ASSERT_EQ(fs->Create("C:\\BIG.DAT", file), platform::dos::kOk);
    EXPECT_EQ(fs->Write(file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), platform::dos::kOk);
    EXPECT_EQ(fs->Close(file), platform::dos::kOk);
    EXPECT_NE(fs->SyncChangedDrives(), platform::dos::kOk);
  }
}

}  // namespace
