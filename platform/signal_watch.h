#pragma once
// The process's signals while a run goes on: what each one does, the flags
// the run acts on, and a descriptor that every wait of the run watches, so
// that a signal arriving just before a wait begins still ends it.

#include <signal.h>

#include <csignal>

namespace platform {

class Terminal;

// What the signal handlers saw since the last look.
struct SignalsSeen {
  bool interrupt = false;  // SIGINT: Ctrl-Break
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT: raw again, repaint everything
  int terminate = 0;       // a signal that ends the run: restore, then end by it
};

namespace signal_flags {
// Set by every handler that leaves something for Take: the one flag that the
// run's frequent checks read (between two cells of the bar, for one).
extern volatile std::sig_atomic_t gArrived;
}  // namespace signal_flags

// The handlers of one run; one watch at a time in a process (a second one
// made meanwhile installs nothing and sees nothing). Every signal whose
// default action would end or stop the process is handled, whatever the
// parent left ignored or blocked:
// - SIGINT, SIGWINCH and SIGCONT set flags;
// - SIGTSTP restores the terminal and stops; continued, raw mode is back;
// - SIGPIPE and SIGXFSZ are ignored, so that the write fails instead: a
//   pipe whose reader has gone ends the output, not the run, and a write
//   past the file-size limit is a failed write;
// - a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS)
//   restores the terminal, then ends by the signal's default action;
// - every other (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, the
//   timers, the real-time signals, ...) is an end that the run acts on at
//   its next refresh or wait (the last picture shown, the terminal
//   restored, then the end by that signal); a second one before that
//   restores and ends at once.
// The handlers use only tcsetattr on the saved modes, writes of fixed bytes
// that never wait (outFd should be a TerminalOutput's) and a write to the
// wake pipe.
class SignalWatch {
 public:
  // terminal may be null (no tty); outFd is where the fixed restore bytes go
  // on a stop or a forced end (-1: nowhere, e.g. piped output).
  SignalWatch(const Terminal* terminal, int outFd);
  ~SignalWatch();  // the previous handlers and signal mask back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  SignalsSeen Take();
  // Whether Take can have anything to tell; cheap enough for every refresh.
  bool AnythingArrived() const { return active_ && signal_flags::gArrived != 0; }
  // Readable from the moment a handler leaves something for Take until
  // Take; -1 for a watch that watches nothing.
  int WakeFd() const { return wakeRead_; }
  // Puts the default action back for sig and raises it; the process ends.
  [[noreturn]] static void EndBySignal(int sig);

 private:
  bool active_ = false;  // false for a watch made while another one is in place
  int wakeRead_ = -1;
  sigset_t previousMask_{};
};

}  // namespace platform
