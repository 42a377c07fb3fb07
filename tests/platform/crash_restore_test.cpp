// A crash leaves the terminal as it was found: a child on a pseudo-terminal
// enters raw mode through the real terminal code, watches the signals as a
// run does, and dies by a deadly signal; the parent finds the modes restored
// and the child ended by that very signal.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/signal_watch.h"
#include "platform/terminal.h"

namespace {

struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    close(master);
    close(slave);
  }
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// What the master has been sent so far.
std::string Drain(int master) {
  std::string bytes;
  char buffer[4096];
  pollfd entry{master, POLLIN, 0};
  while (poll(&entry, 1, 100) > 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Raw mode and the watch, as a run has them, then `crash`; never returns.
template <typename Crash>
[[noreturn]] void ChildOnTerminal(int slave, Crash crash) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the crashes are meant
  platform::Terminal terminal(slave);
  terminal.EnterRaw();
  const platform::SignalWatch watch(&terminal, slave);
  crash();
  _exit(99);  // the crash did not end the process
}

// Waits for the child's end, at most a few seconds; -1 when it did not come.
int WaitStatus(pid_t child, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST(CrashRestore, EachDeadlySignalRestoresTheModesAndEndsTheProcessByIt) {
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ChildOnTerminal(pty.slave, [sig] { raise(sig); });
    const int status = WaitStatus(child);
    ASSERT_NE(status, -1) << strsignal(sig) << ": the child did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": status " << status;
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameModes(before, after)) << strsignal(sig) << ": echo " << ((after.c_lflag & ECHO) != 0);
    const std::string sent = Drain(pty.master);
    EXPECT_NE(sent.find("\x1b[0m"), std::string::npos) << strsignal(sig) << ": colours not reset";
    EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos) << strsignal(sig) << ": cursor not shown";
  }
}

TEST(CrashRestore, AbortRestoresTheTerminalToo) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) ChildOnTerminal(pty.slave, [] { std::abort(); });
  const int status = WaitStatus(child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(SameModes(before, after));
}

// The restore's write waits on a terminal that reads nothing (its buffer is
// full; a run's own description of it never blocks, but one that could not
// be opened anew does); a second deadly signal then ends the process at
// once, by the first crash's signal, instead of starting the restore over
// and waiting again.
TEST(CrashRestore, ASecondDeadlySignalDuringTheRestoreEndsTheProcess) {
  for (const int second : {SIGSEGV, SIGTERM}) {
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ChildOnTerminal(pty.slave, [&] {
        // A description of its own, so that only this one does not block.
        const int filler = open(ttyname(pty.slave), O_WRONLY | O_NONBLOCK | O_NOCTTY);
        // The kernel moves what was written on to the master's side in the
        // background: full is when a while later nothing more fits.
        const std::string block(4096, 'x');
        for (bool wrote = true; wrote;) {
          wrote = false;
          while (write(filler, block.data(), block.size()) > 0) wrote = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const char one = 1;
        if (write(ready[1], &one, 1) != 1) _exit(98);
        raise(SIGABRT);
      });
    }
    close(ready[1]);
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the restore did not wait: the test shows nothing";
    kill(child, second);
    const int status = WaitStatus(child);
    ASSERT_NE(status, -1) << strsignal(second) << ": the child hung";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << strsignal(second) << ": status " << status;
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameModes(before, after)) << strsignal(second);
  }
}

}  // namespace
