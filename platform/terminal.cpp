#include "platform/terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/signal_actions.h"
#include "platform/video_memory.h"

namespace platform {

Terminal::Terminal(int fd) : fd_(fd) {
  savedOk_ = tcgetattr(fd_, &saved_) == 0;
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw_.c_lflag |= ISIG;
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
}

Terminal::~Terminal() { Restore(); }

void Terminal::EnterRaw() {
  if (!savedOk_) return;
  rawOn_ = tcsetattr(fd_, TCSADRAIN, &raw_) == 0;
}

void Terminal::Restore() {
  if (!rawOn_) return;
  tcsetattr(fd_, TCSADRAIN, &saved_);
  rawOn_ = false;
}

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

namespace signal_flags {
volatile std::sig_atomic_t gArrived = 0;
}  // namespace signal_flags

namespace {

using signal_flags::gArrived;

// The flags and what the handlers restore on their own. Set before the
// handlers go in, reset for every run.
volatile std::sig_atomic_t gInterrupt = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gTerminate = 0;
volatile std::sig_atomic_t gCrashing = 0;  // the crash being restored from
int gTtyFd = -1;
termios gSaved{};
termios gRaw{};
int gOutFd = -1;
// One watch at a time: a second one stays inert. Atomic, since runs may
// start side by side on threads of one process.
std::atomic<bool> gInstalled{false};

// Fixed bytes that a handler can write as they stand.
struct FixedBytes {
  char text[32]{};
  std::size_t size = 0;
  constexpr void Add(std::string_view part) {
    for (const char c : part) text[size++] = c;
  }
  constexpr void AddNumber(int number) {
    if (number >= 10) AddNumber(number / 10);
    text[size++] = static_cast<char>('0' + number % 10);
  }
};

// Colours reset, cursor shown, on the line below the picture (its last row,
// then a line end, which on a terminal no taller scrolls), the rest of the
// screen cleared.
constexpr FixedBytes RestoreSequence() {
  FixedBytes bytes;
  bytes.Add("\x1b[0m\x1b[?25h\x1b[");
  bytes.AddNumber(kRows);
  bytes.Add(";1H\r\n\x1b[J");
  return bytes;
}
constexpr FixedBytes kRestoreBytes = RestoreSequence();

constexpr int kDeadly[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kWatched[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGQUIT,
                            SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPrevious[sizeof kWatched / sizeof kWatched[0]];

bool IsIn(int sig, const int* begin, const int* end) { return std::find(begin, end, sig) != end; }

// The modes at once, not after the output drains: a terminal that reads
// nothing more must not keep the process from ending.
void RestoreNow() {
  if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSANOW, &gSaved);
  if (gOutFd >= 0) {
    ssize_t ignored = write(gOutFd, kRestoreBytes.text, kRestoreBytes.size);
    (void)ignored;
  }
}

void OnFlag(int sig) {
  if (sig == SIGINT) gInterrupt = 1;
  if (sig == SIGWINCH) gResized = 1;
  if (sig == SIGCONT) gContinued = 1;
  gArrived = 1;
}

void OnDeadly(int sig) {
  if (gCrashing != 0) RaiseWithDefaultAction(gCrashing);  // see OnCrash
  if (gTerminate == 0) {
    gTerminate = sig;  // acted on at the next refresh or wait
    gArrived = 1;
    return;
  }
  RestoreNow();
  RaiseWithDefaultAction(sig);
}

// A crash: the terminal restored, then the signal's own end (a core dump
// where it makes one). A second deadly signal while that goes on (the restore
// faulted, or its write hangs on a terminal that reads nothing) ends the
// process at once by the first.
void OnCrash(int sig) {
  if (gCrashing != 0) RaiseWithDefaultAction(gCrashing);
  gCrashing = sig;
  RestoreNow();
  RaiseWithDefaultAction(sig);
  _exit(128 + sig);  // not reached: the default action of these signals ends the process
}

void OnStop(int sig) {
  const int savedErrno = errno;
  RestoreNow();
  RaiseWithDefaultAction(sig);
  // Continued: back to raw; the repaint follows from the SIGCONT flag.
  InstallHandler(sig, OnStop, nullptr);
  if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSADRAIN, &gRaw);
  gContinued = 1;
  gArrived = 1;
  errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch(const Terminal* terminal, int outFd) {
  if (gInstalled.exchange(true)) return;
  active_ = true;
  gInterrupt = 0;
  gResized = 0;
  gContinued = 0;
  gTerminate = 0;
  gCrashing = 0;
  gArrived = 0;
  gTtyFd = terminal != nullptr && terminal->Usable() ? terminal->Fd() : -1;
  if (gTtyFd >= 0) {
    gSaved = terminal->SavedModes();
    gRaw = terminal->RawModes();
  }
  gOutFd = outFd;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    const int sig = kWatched[i];
    void (*handler)(int) = OnFlag;
    if (sig == SIGTSTP) handler = OnStop;
    if (IsIn(sig, std::begin(kDeadly), std::end(kDeadly))) handler = OnDeadly;
    if (IsIn(sig, std::begin(kCrashes), std::end(kCrashes))) handler = OnCrash;
    InstallHandler(sig, handler, &gPrevious[i]);
  }
}

SignalWatch::~SignalWatch() {
  if (!active_) return;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &gPrevious[i], nullptr);
  gTtyFd = -1;
  gOutFd = -1;
  gInstalled.store(false);
}

SignalsSeen SignalWatch::Take() {
  SignalsSeen seen;
  if (!active_) return seen;
  // Cleared before the flags are read: a signal from here on sets it again.
  gArrived = 0;
  if (gInterrupt != 0) { gInterrupt = 0; seen.interrupt = true; }
  if (gResized != 0) { gResized = 0; seen.resized = true; }
  if (gContinued != 0) { gContinued = 0; seen.continued = true; }
  seen.terminate = gTerminate;
  if (seen.terminate != 0) gArrived = 1;  // an end stays told
  return seen;
}

void SignalWatch::EndBySignal(int sig) {
  RaiseWithDefaultAction(sig);
  _exit(128 + sig);
}

}  // namespace platform
