// SIGTERM while one large file is copied takes effect between the pieces of
// its copy, not once the file is complete. The real program copies a 1 GiB
// file (a sparse pack, so nothing large is stored) whose bytes start inside
// a page of the pack, so the copy goes through a buffer at the speed of
// memory whatever the file system could do by itself. The program is stopped
// once the file has its first piece, the signal sent, and the program let go:
// it ends by the signal within a piece of where it stood.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/text_file_blocks.h"
#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_paths.h"

namespace {

constexpr std::int64_t kLarge = std::int64_t{1} << 30U;
constexpr auto kPiece = static_cast<std::int64_t>(common::text_file_blocks::kCopyPiece);

std::int64_t SizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

// The program in drive C:'s folder (the default drive table), the keys from
// a file, the final screen to a file.
pid_t StartProgram(const test_support::TempDir& root) {
  const std::string binary = test_support::InstallerBinary();
  const std::string c = root / "c";
  const std::string keys = root / "keys";
  const std::string out = root / "stdout";
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(keys.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(o, 2) < 0 || chdir(c.c_str()) != 0) _exit(126);
    unsetenv("VLINSTAL_DRIVES");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// A program that a failed assertion leaves behind (maybe stopped) is ended.
struct Reaped {
  pid_t pid;
  ~Reaped() {
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
  }
};

TEST(TransferSignal, SigtermTakesEffectInsideOneLargeFile) {
  if (test_support::InstallerBinary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  test_support::TempDir root;
  root.MakeDirs("c");
  root.Write("keys", "C:\\APP\r");
  root.Write("c/vlinstal.log",
             test_support::CompleteScript({"datafile=setup.pak", "totalbytes=" + std::to_string(1 + kLarge)},
                                          {"one.bin", "1", "big.bin", std::to_string(kLarge)}));
  root.Write("c/setup.pak", "x");
  ASSERT_EQ(truncate((root / "c/setup.pak").c_str(), 1 + kLarge), 0);
  const std::string big = root / "c/APP/big.bin";

  const pid_t child = StartProgram(root);
  ASSERT_GT(child, 0);
  Reaped reaped{child};
  int status = 0;
  // The state to wait for: the first piece has arrived (a minute at most,
  // for a program that never gets there).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (SizeOf(big) < kPiece && waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_EQ(kill(child, SIGSTOP), 0) << "the program ended before the large file had a piece";
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::int64_t stoppedAt = SizeOf(big);
  ASSERT_GE(stoppedAt, kPiece) << "the large file never had a piece";
  ASSERT_LT(stoppedAt, kLarge - 2 * kPiece) << "the copy was done before the program could be stopped";

  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  reaped.pid = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::int64_t endedAt = SizeOf(big);
  EXPECT_LT(endedAt, kLarge);
  EXPECT_LE(endedAt, stoppedAt + kPiece) << "the signal waited " << (endedAt - stoppedAt) << " bytes";
}

}  // namespace
