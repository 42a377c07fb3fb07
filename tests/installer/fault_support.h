#pragma once
// Helpers for the fault and confinement tests: finding a message on the
// screen, real mounts that are undone even when a test fails, a disk filled
// up, and a whole run as an unprivileged user.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_builder.h"
#include "tests/support/whole_run.h"

namespace fault {

inline const char* const kComplete = "Installation complete !";
inline const char* const kCantWrite = "Can't write to disk !";
inline const char* const kNoDir = "Could not create directory !";
inline const char* const kNoPack = "Pak-file not found !";
inline const char* const kCorrupt = "Log-file corrupt !";

inline std::string ScreenText(const test_support::RunOutcome& outcome) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) text += outcome.Row(row) + "\n";
  return text;
}
inline bool Shows(const std::string& screen, const char* message) { return screen.find(message) != std::string::npos; }

// The exit code of the end a screen shows: its message's, or 255 for the
// "^C" of a Ctrl-Break; -1 when it shows none.
inline int EndShown(const std::string& screen) {
  const struct {
    const char* shown;
    int exitCode;
  } ends[] = {{kComplete, 0}, {"Log-file not found !", 3}, {kCorrupt, 4}, {kNoDir, 5},
              {kNoPack, 6},   {kCantWrite, 7},             {"^C", 255}};
  for (const auto& end : ends)
    if (Shows(screen, end.shown)) return end.exitCode;
  return -1;
}

// Pack bytes that tell every position apart, so a shifted or foreign byte shows.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed;
  for (auto& byte : bytes) {
    state = state * 1103515245U + 12345U;
    byte = static_cast<char>(state >> 24U);
  }
  return bytes;
}

inline bool IsRoot() { return geteuid() == 0; }

// A mount that is undone when the test ends, however it ends.
class Mount {
 public:
  // A tmpfs of the given size ("64k") on an existing folder.
  static bool Tmpfs(Mount& mount, const std::string& at, const std::string& size) {
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return mount.Failed();
    mount.at_ = at;
    return true;
  }
  // The folder from shown read-only at the folder at.
  static bool ReadOnlyBind(Mount& mount, const std::string& from, const std::string& at) {
    if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return mount.Failed();
    mount.at_ = at;
    if (::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return mount.Failed();
    return true;
  }
  Mount() = default;
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  ~Mount() {
    if (!at_.empty()) umount2(at_.c_str(), MNT_DETACH);
  }
  const std::string& Why() const { return why_; }

 private:
  bool Failed() {
    why_ = std::strerror(errno);
    return false;
  }
  std::string at_;
  std::string why_;
};

// Whether this process may mount at all (root, and a kernel that lets it).
inline std::string WhyNoMounts(const std::string& probeFolder) {
  if (!IsRoot()) return "mount-based test: not root";
  Mount probe;
  if (!Mount::Tmpfs(probe, probeFolder, "4k")) return "mount-based test: mount refused: " + probe.Why();
  return {};
}

// Fills the file system that holds the folder until not one byte more fits.
inline void FillUp(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
}

struct ChildOutcome {
  int exitCode = -1;
  std::string screen;
  std::string error;
};

// A whole run in a child process that has become the user nobody, so that
// file modes bind it even where the tests run as root. The folders it needs
// must be open to that user. Where the tests do not run as root the run is
// made directly: the modes bind this user already.
inline ChildOutcome RunUnprivileged(const std::string& drives, const std::string& hostCwd, const std::string& keys) {
  ChildOutcome result;
  if (!IsRoot()) {
    const auto outcome = test_support::RunWhole(drives, hostCwd, keys);
    result.exitCode = outcome.exitCode;
    result.screen = ScreenText(outcome);
    result.error = outcome.startError;
    return result;
  }
  int channel[2];
  if (pipe(channel) != 0) return {-1, {}, "pipe failed"};
  const pid_t child = fork();
  if (child < 0) return {-1, {}, "fork failed"};
  if (child == 0) {
    close(channel[0]);
    const gid_t group = 65534;
    if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 || setresuid(65534, 65534, 65534) != 0)
      _exit(120);
    const auto outcome = test_support::RunWhole(drives, hostCwd, keys);
    const std::string report = std::to_string(outcome.exitCode) + "\n" + outcome.startError + "\n" + ScreenText(outcome);
    std::size_t sent = 0;
    while (sent < report.size()) {
      const ssize_t n = write(channel[1], report.data() + sent, report.size() - sent);
      if (n <= 0) _exit(121);
      sent += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, {}, "the unprivileged child failed"};
  const std::size_t first = report.find('\n');
  const std::size_t second = report.find('\n', first + 1);
  result.exitCode = std::stoi(report.substr(0, first));
  result.error = report.substr(first + 1, second - first - 1);
  result.screen = report.substr(second + 1);
  return result;
}

// Opens a folder tree to the user nobody: owned by it, so that it can write
// where the test wants it to.
inline void GiveToNobody(const std::string& path) {
  if (IsRoot() && chown(path.c_str(), 65534, 65534) != 0) return;
}

}  // namespace fault
