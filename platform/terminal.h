#pragma once
// The tty and the process's signals: raw mode on and off (the signal keys
// left on, so Ctrl-C is SIGINT and Ctrl-Z SIGTSTP), the window size, and the
// signal flags a run acts on. The only place that touches the tty.

#include <termios.h>

#include <csignal>

namespace platform {

class Terminal {
 public:
  // Saves the modes of the tty on fd (which stays the caller's).
  explicit Terminal(int fd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Usable() const { return savedOk_; }
  // Raw input (no line editing, no echo, no flow control, CR kept as CR)
  // with ISIG kept. Also used again after a stop.
  void EnterRaw();
  // The modes as they were found.
  void Restore();
  int Fd() const { return fd_; }
  const termios& SavedModes() const { return saved_; }
  const termios& RawModes() const { return raw_; }

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  bool savedOk_ = false;
  bool rawOn_ = false;
};

// The window's size in cells; false (and nothing set) when it cannot be told.
bool WindowSize(int fd, int& columns, int& rows);

// What the signal handlers saw since the last look.
struct SignalsSeen {
  bool interrupt = false;  // SIGINT: Ctrl-Break
  bool resized = false;    // SIGWINCH
  bool continued = false;  // SIGCONT: raw again, repaint everything
  int terminate = 0;       // SIGTERM, SIGHUP or SIGQUIT: restore and end by it
};

namespace signal_flags {
// Set by every handler that leaves something for Take: the one flag that the
// run's frequent checks read (between two cells of the bar, for one).
extern volatile std::sig_atomic_t gArrived;
}  // namespace signal_flags

// The handlers of one run; one watch at a time in a process (a second one
// made meanwhile installs nothing and sees nothing). They
// only set flags, except on a stop (restore, stop, raw again on continue),
// on a second deadly signal before the first was acted on (restore and end
// at once) and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: restore,
// then the signal's default end): all use only tcsetattr on the saved modes
// and a write of fixed bytes.
class SignalWatch {
 public:
  // terminal may be null (no tty); outFd is where the fixed restore bytes go
  // on a stop or a forced end (-1: nowhere, e.g. piped output).
  SignalWatch(const Terminal* terminal, int outFd);
  ~SignalWatch();  // the previous handlers back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  SignalsSeen Take();
  // Whether Take can have anything to tell; cheap enough for every refresh.
  bool AnythingArrived() const { return active_ && signal_flags::gArrived != 0; }
  // Puts the default action back for sig and raises it; the process ends.
  [[noreturn]] static void EndBySignal(int sig);

 private:
  bool active_ = false;  // false for a watch made while another one is in place
};

}  // namespace platform
