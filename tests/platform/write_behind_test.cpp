// The drives' flush in the background: it starts only once enough has
// gathered, on a thread that takes none of the run's signals and is gone
// after the flush at the end; a write-back failure that it meets, which the
// kernel tells only once, still makes the flush at the end fail.

#include "platform/write_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/dos_fs.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::WriteBehind;

// Whether a thread of this process is on its way out: the kernel marks it
// exiting (PF_EXITING in its flags) before it tells a joiner that it is
// done, yet lists it until it is gone, which on a busy machine can be a
// while after the join.
bool Exiting(const std::string& task) {
  std::ifstream file("/proc/self/task/" + task + "/stat");
  std::string stat;
  std::getline(file, stat);
  const std::size_t command = stat.rfind(')');
  if (command == std::string::npos) return true;  // gone already
  // The flags are the seventh field after the command's closing parenthesis.
  std::istringstream fields(stat.substr(command + 1));
  std::string field;
  for (int i = 0; i < 7; ++i) fields >> field;
  constexpr unsigned long kExiting = 0x4;
  return (std::strtoul(field.c_str(), nullptr, 10) & kExiting) != 0;
}

// The threads of this process that are not on their way out.
std::vector<std::string> LiveThreads() {
  std::vector<std::string> threads;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = tasks == nullptr ? nullptr : readdir(tasks))
    if (entry->d_name[0] != '.' && !Exiting(entry->d_name)) threads.emplace_back(entry->d_name);
  if (tasks != nullptr) closedir(tasks);
  return threads;
}

std::size_t ThreadCount() { return LiveThreads().size(); }

// The blocked signals of the process's live threads other than this one,
// from the kernel's own report.
std::vector<unsigned long long> OtherThreadsBlocked() {
  std::vector<unsigned long long> masks;
  const std::string self = std::to_string(gettid());
  for (const std::string& task : LiveThreads()) {
    if (task == self) continue;
    std::ifstream status("/proc/self/task/" + task + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) masks.push_back(std::strtoull(line.c_str() + 7, nullptr, 16));
  }
  return masks;
}

bool Blocks(unsigned long long mask, int sig) { return ((mask >> (sig - 1)) & 1ULL) != 0; }

TEST(WriteBehind, StartsPastItsMarkOnAThreadThatTakesNoSignalAndEndsWithTheFlush) {
  test_support::TempDir temp;
  // The descriptor a file system is flushed through (here both are the same).
  const int fd = open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::size_t before = ThreadCount();
  {
    WriteBehind behind;
    behind.Wrote(0, fd, WriteBehind::kStartAfter - 1);
    behind.Wrote(1, fd, WriteBehind::kStartAfter - 1);  // each file system gathers its own
    EXPECT_EQ(ThreadCount(), before);
    behind.Wrote(0, fd, 1);
    EXPECT_EQ(ThreadCount(), before + 1);
    const auto masks = OtherThreadsBlocked();
    ASSERT_EQ(masks.size(), before);  // this test's process runs one thread of its own
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP, SIGPIPE})
      EXPECT_TRUE(Blocks(masks.back(), sig)) << sig;
    EXPECT_EQ(behind.Finish(), 0);
    EXPECT_EQ(ThreadCount(), before);
    behind.Wrote(1, fd, WriteBehind::kStartAfter - 1);  // Finish forgot what had gathered
    EXPECT_EQ(ThreadCount(), before);
  }
  close(fd);
}

// Where no thread can be had (here: a user allowed no more processes), the
// run goes on as before, its own signal mask untouched, and the flush at the
// end does all of it.
TEST(WriteBehind, WithoutAThreadTheRunKeepsItsSignalsAndTheFlushAtTheEndDoesAll) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become a user with no processes left";
  test_support::TempDir temp;
  chmod(temp.Path().c_str(), 0755);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit none{0, 0};
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0 ||
        setrlimit(RLIMIT_NPROC, &none) != 0)
      _exit(10);
    const int fd = open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) _exit(11);
    WriteBehind behind;
    behind.Wrote(0, fd, WriteBehind::kStartAfter);
    if (ThreadCount() != 1) _exit(12);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    if (sigismember(&mask, SIGINT) != 0 || sigismember(&mask, SIGWINCH) != 0) _exit(13);
    _exit(behind.Finish() == 0 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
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
