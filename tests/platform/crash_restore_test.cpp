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
#include "tests/support/pty_child.h"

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

using test_support::SameModes;

// What the master has been sent so far.
std::string Drain(int master) { return test_support::DrainMaster(master, 100); }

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
int WaitStatus(pid_t child) { return test_support::WaitForEnd(child, std::chrono::seconds(10)); }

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
        test_support::FillTowardsMaster(pty.slave);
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
