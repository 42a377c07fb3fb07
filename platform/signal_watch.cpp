#include "platform/signal_watch.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "platform/signal_actions.h"
#include "platform/terminal.h"
#include "platform/video_memory.h"

namespace platform {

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
int gWakeWrite = -1;  // the wake pipe's end the handlers write to
// One watch at a time: a second one stays inert. Atomic, since runs may
// start side by side on threads of one process.
std::atomic<bool> gInstalled{false};
struct sigaction gPrevious[NSIG];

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

enum class Role { kNone, kFlag, kStop, kIgnore, kCrash, kEnd };

// What each signal does while a run goes on; kNone leaves the signal as it
// was (those whose default action neither ends nor stops the process, the
// ones nothing can catch, and SIGTTIN and SIGTTOU, which stop a run in the
// background before it touches the terminal).
Role RoleOf(int sig) {
  switch (sig) {
    case SIGINT: case SIGWINCH: case SIGCONT: return Role::kFlag;
    case SIGTSTP: return Role::kStop;
    case SIGPIPE: case SIGXFSZ: return Role::kIgnore;
    case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGABRT: case SIGTRAP: case SIGSYS: return Role::kCrash;
    case SIGHUP: case SIGTERM: case SIGQUIT: case SIGUSR1: case SIGUSR2: case SIGALRM: case SIGVTALRM: case SIGPROF:
    case SIGIO: case SIGXCPU:
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return Role::kEnd;
    default: return sig >= SIGRTMIN && sig <= SIGRTMAX ? Role::kEnd : Role::kNone;
  }
}

// The modes at once, not after the output drains, and the restore bytes
// tried without waiting: a terminal that reads nothing more must not keep
// the process from ending.
void RestoreNow() {
  if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSANOW, &gSaved);
  if (gOutFd >= 0) {
    ssize_t ignored = write(gOutFd, kRestoreBytes.text, kRestoreBytes.size);
    (void)ignored;
  }
}

// Something for Take: the wake byte first, then the flag the run reads, so
// that a Take that clears the flag and then empties the pipe leaves no byte
// behind it to wake a wait for nothing.
void Arrived() {
  const int savedErrno = errno;
  if (gWakeWrite >= 0) {
    const char byte = 0;
    ssize_t ignored = write(gWakeWrite, &byte, 1);
    (void)ignored;
  }
  gArrived = 1;
  errno = savedErrno;
}

void OnFlag(int sig) {
  if (sig == SIGINT) gInterrupt = 1;
  if (sig == SIGWINCH) gResized = 1;
  if (sig == SIGCONT) gContinued = 1;
  Arrived();
}

void OnEnd(int sig) {
  if (gCrashing != 0) RaiseWithDefaultAction(gCrashing);  // see OnCrash
  if (gTerminate == 0) {
    gTerminate = sig;  // acted on at the next refresh or wait
    Arrived();
    return;
  }
  RestoreNow();
  RaiseWithDefaultAction(sig);
}

// A crash: the terminal restored, then the signal's own end (a core dump
// where it makes one). A second deadly signal while that goes on (the restore
// faulted) ends the process at once by the first.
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
  if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSANOW, &gRaw);
  gContinued = 1;
  Arrived();
  errno = savedErrno;
}

void (*HandlerFor(Role role))(int) {
  switch (role) {
    case Role::kFlag: return OnFlag;
    case Role::kStop: return OnStop;
    case Role::kCrash: return OnCrash;
    case Role::kEnd: return OnEnd;
    case Role::kIgnore: case Role::kNone: break;
  }
  return SIG_IGN;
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
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = wake[0];
    gWakeWrite = wake[1];
  }
  // Whatever the parent left ignored or blocked (a shell's background job
  // ignores SIGINT, nohup SIGHUP), the run's own handling holds.
  sigset_t caught;
  sigemptyset(&caught);
  for (int sig = 1; sig < NSIG; ++sig) {
    const Role role = RoleOf(sig);
    if (role == Role::kNone) continue;
    InstallHandler(sig, HandlerFor(role), &gPrevious[sig]);
    if (role != Role::kIgnore) sigaddset(&caught, sig);
  }
  pthread_sigmask(SIG_UNBLOCK, &caught, &previousMask_);
}

SignalWatch::~SignalWatch() {
  if (!active_) return;
  for (int sig = 1; sig < NSIG; ++sig)
    if (RoleOf(sig) != Role::kNone) sigaction(sig, &gPrevious[sig], nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  gTtyFd = -1;
  gOutFd = -1;
  if (wakeRead_ >= 0) {
    const int wakeWrite = gWakeWrite;
    gWakeWrite = -1;
    close(wakeWrite);
    close(wakeRead_);
  }
  gInstalled.store(false);
}

SignalsSeen SignalWatch::Take() {
  SignalsSeen seen;
  if (!active_) return seen;
  // Cleared before the pipe is emptied and the flags are read: a signal from
  // here on sets it again.
  gArrived = 0;
  char bytes[64];
  while (wakeRead_ >= 0 && read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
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
