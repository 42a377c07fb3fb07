// The real program on a pseudo-terminal of the test's own, for what a tmux
// pane cannot show: a terminal that reads nothing, every signal whose default
// action ends a process, and signals the program's parent left ignored or
// blocked. Each end restores the terminal's modes and ends the run by the
// signal (SIGINT: Ctrl-Break, exit code 255).

#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/installer_pane.h"
#include "tests/support/pty_child.h"

namespace e2e {
namespace {

using test_support::PtyChild;
using test_support::PtyChildOptions;
using test_support::SameModes;

// The sample package on drive C:, the program started on the pty there.
struct PtyRun {
  test_support::TempDir dir;
  PtyChild pty;
  termios before = pty.Modes();

  PtyRun() { LaySamplePackage(dir, "c"); }
  bool Start(PtyChildOptions options = {}) {
    options.argv = {Binary()};
    options.directory = dir / "c";
    return pty.Start(options) && pty.WaitUntilCatching(SIGTERM);
  }
};

std::string Ending(int status) {
  if (status == -1) return "did not end";
  if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// A stalled connection: the terminal's side of the pty is never read, so
// once its buffer is full a write to the terminal waits for ever. The run
// still ends on the first SIGTERM, with the modes restored.
TEST(StalledTerminal, ASigtermEndsARunWhoseTerminalReadsNothing) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  PtyRun run;
  run.pty.FillOutput();
  ASSERT_TRUE(run.Start());
  ASSERT_EQ(kill(run.pty.Pid(), SIGTERM), 0);
  const int status = run.pty.WaitStatus(std::chrono::seconds(10));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << Ending(status);
  EXPECT_TRUE(SameModes(run.pty.Modes(), run.before)) << "the terminal was left raw";
}

// Every signal whose default action ends a process, but SIGKILL (which
// nothing catches), SIGINT (Ctrl-Break) and the two a run ignores (SIGPIPE
// and SIGXFSZ: its writes fail instead).
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                              SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

TEST(DeadlySignals, EachRestoresTheTerminalAndEndsTheRunByItself) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  // All at once, each run on a pty of its own, waiting in its input box.
  const std::vector<int> signals = EndingSignals();
  std::vector<std::unique_ptr<PtyRun>> runs;
  for (const int sig : signals) {
    runs.push_back(std::make_unique<PtyRun>());
    ASSERT_TRUE(runs.back()->Start()) << strsignal(sig);
  }
  for (std::size_t i = 0; i < signals.size(); ++i) ASSERT_EQ(kill(runs[i]->pty.Pid(), signals[i]), 0);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    const int sig = signals[i];
    const int status = runs[i]->pty.WaitStatus();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": " << Ending(status);
    EXPECT_TRUE(SameModes(runs[i]->pty.Modes(), runs[i]->before)) << strsignal(sig) << ": the terminal was left raw";
  }
}

// A shell starts a background job with SIGINT and SIGQUIT ignored, nohup a
// program with SIGHUP ignored, and a parent may leave signals blocked: the
// run's own handling holds all the same.
TEST(InheritedSignals, IgnoredOrBlockedAtStartTheyStillEndTheRun) {
  if (Binary().empty()) GTEST_SKIP() << "VLINSTAL_BINARY is not set (run through ctest)";
  struct Case {
    const char* name;
    std::vector<int> ignored, blocked;
    int sent;
    bool exits255;  // Ctrl-Break; otherwise the end is by the signal sent
  } cases[] = {
      {"background job, SIGINT", {SIGINT, SIGQUIT}, {}, SIGINT, true},
      {"background job, SIGQUIT", {SIGINT, SIGQUIT}, {}, SIGQUIT, false},
      {"nohup, SIGHUP", {SIGHUP}, {}, SIGHUP, false},
      {"blocked, SIGTERM", {}, {SIGTERM, SIGINT, SIGHUP}, SIGTERM, false},
      {"blocked, SIGINT", {}, {SIGTERM, SIGINT, SIGHUP}, SIGINT, true},
  };
  for (const Case& c : cases) {
    PtyRun run;
    PtyChildOptions options;
    options.ignored = c.ignored;
    options.blocked = c.blocked;
    ASSERT_TRUE(run.Start(options)) << c.name;
    ASSERT_EQ(kill(run.pty.Pid(), c.sent), 0);
    const int status = run.pty.WaitStatus(std::chrono::seconds(10));
    if (c.exits255) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << c.name << ": " << Ending(status);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sent) << c.name << ": " << Ending(status);
    }
    EXPECT_TRUE(SameModes(run.pty.Modes(), run.before)) << c.name << ": the terminal was left raw";
  }
}

}  // namespace
}  // namespace e2e
