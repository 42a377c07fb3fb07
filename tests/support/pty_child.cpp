/*
 * Runs a program on the slave of a pty and watches it from outside: its caught signals through
 * /proc, its terminal modes through the slave, its end through waitpid. The constructor opens the
 * pty, and Start forks the program onto it. FillOutput has to come before Start if the program's
 * very first write is to block. The parent keeps its own slave descriptor open, so the modes can
 * still be read after the program has ended.
 */
#include "tests/support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "tests/support/tmux_session.h"

namespace test_support {
namespace {

// Without this the program would inherit the master too and hold its own terminal open. The copies
// dup2 makes do not carry the flag.
void CloseOnExec(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The program's caught signals, from /proc: the mask of SigCgt in hex.
unsigned long long CaughtSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  // A process that is gone counts as catching nothing, so a waiting caller runs into its timeout.
  return 0;
}

// The pointers lead into words, which must stay alive and unchanged until execve. Start builds
// them before fork, since allocating memory in the child may not be safe.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// After fork: only calls that are safe there, then the program.
[[noreturn]] void BecomeProgram(int slave, int errorFd, const PtyChildOptions& options, char* const* argv,
                                char* const* envp) {
  // The order matters: only a session leader without a terminal can take the slave as its
  // controlling one.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the ends by signal are meant
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(errorFd, STDERR_FILENO);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // Ignored signals stay ignored across execve, so whatever the test runner ignores is reset here.
  // The calls for SIGKILL and SIGSTOP fail, which does no harm.
  for (int sig = 1; sig < NSIG; ++sig) {
    action.sa_handler = SIG_DFL;
    for (const int ignored : options.ignored)
      if (ignored == sig) action.sa_handler = SIG_IGN;
    sigaction(sig, &action, nullptr);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int sig : options.blocked) sigaddset(&blocked, sig);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  // The folder changes first, so a relative argv[0] is looked up from there. _exit leaves the
  // parent's exit handlers and copied output buffers alone.
  if (chdir(options.directory.c_str()) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

PtyChild::PtyChild() {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  CloseOnExec(master_);
  CloseOnExec(slave_);
}

PtyChild::~PtyChild() {
  // A reaped pid may already belong to another process, so it must not be killed again.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {filler_, slave_, master_})
    if (fd >= 0) close(fd);
}

void PtyChild::FillOutput() { filler_ = FillTowardsMaster(slave_); }

bool PtyChild::Start(const PtyChildOptions& options) {
  if (master_ < 0) return false;
  const std::string errorPath = options.standardError.empty() ? "/dev/null" : options.standardError;
  const int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errorFd < 0) return false;
  std::vector<std::string> words = options.argv;
  std::vector<std::string> environment = options.environment;
  const std::vector<char*> argv = Pointers(words);
  const std::vector<char*> envp = Pointers(environment);
  pid_ = fork();
  if (pid_ == 0) BecomeProgram(slave_, errorFd, options, argv.data(), envp.data());
  close(errorFd);
  // True means only that the fork worked. A folder that cannot be entered shows later as exit code
  // 126, a program that cannot be run as 127.
  return pid_ > 0;
}

termios PtyChild::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool PtyChild::WaitUntilCatching(int sig, std::chrono::milliseconds timeout) {
  // Signal n is bit n - 1 of the mask: SIGINT, 2, is 0x2.
  const unsigned long long bit = 1ULL << (sig - 1);
  return WaitUntil([&] { return (CaughtSignals(pid_) & bit) != 0; }, timeout);
}

bool PtyChild::WaitUntilModesChange(const termios& before, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return !SameModes(Modes(), before); }, timeout);
}

int PtyChild::WaitStatus(std::chrono::milliseconds timeout) {
  // WaitForEnd reaps the child on both of its ways out, so the destructor has nothing left to do.
  // Call this once per program.
  reaped_ = true;
  return WaitForEnd(pid_, timeout);
}

int FillTowardsMaster(int slave) {
  // Opening the slave by name gives a separate description, so O_NONBLOCK does not reach the
  // program's own; a dup would share it.
  const int filler = open(ttyname(slave), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const std::string block(4096, 'x');
  // The kernel moves what was written on to the master's side in the
  // background: full is when a while later nothing more fits.
  for (bool wrote = true; wrote && filler >= 0;) {
    wrote = false;
    while (write(filler, block.data(), block.size()) > 0) wrote = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return filler;
}

std::string DrainMaster(int master, int waitMs) {
  std::string bytes;
  char buffer[4096];
  pollfd entry{master, POLLIN, 0};
  // The wait starts afresh for each read, so a program that keeps sending keeps this going.
  while (poll(&entry, 1, waitMs) > 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

int WaitForEnd(pid_t child, std::chrono::milliseconds timeout) {
  int status = -1;
  const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, timeout);
  if (ended) return status;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

}  // namespace test_support
