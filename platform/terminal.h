#pragma once
// The tty: raw mode on and off (the signal keys left on, so Ctrl-C is SIGINT
// and Ctrl-Z SIGTSTP), the window size, and writes that never wait on it.
// With the signal watch, the only place that touches the tty.

#include <termios.h>

#include <cstddef>
#include <string_view>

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

// Writes to a terminal that never wait on it: through a description of the
// terminal of the run's own, opened anew without blocking, so that the one
// the shell shares keeps its flags. Where the terminal cannot be opened
// anew, through fd itself, whose writes may then wait as any write does.
class TerminalOutput {
 public:
  explicit TerminalOutput(int fd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  int Fd() const { return fd_; }
  // Writes what the terminal takes now; the count of bytes it took.
  std::size_t Write(std::string_view bytes);
  // A write failed for good (the terminal hung up): nothing more goes out.
  bool Gone() const { return gone_; }
  // Waits up to timeoutMs (negative: no limit) until the terminal takes
  // bytes again, or until wakeFd (when not -1) becomes readable.
  void WaitWritable(int timeoutMs, int wakeFd) const;

 private:
  int fd_;
  bool own_ = false;  // fd_ is the description opened here
  bool gone_ = false;
};

}  // namespace platform
