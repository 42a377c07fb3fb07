#pragma once
// Where the picture goes: a terminal, drawn while the run goes on at a pace
// of at most about 60 frames a second, or (for output that is not a terminal)
// nothing until the end, when the final screen is written as text. A picture
// drawn on the controlling terminal may also leave its final screen as text
// on standard output, when that is a pipe or a file. What goes to a terminal
// never waits on it: a frame the terminal has not taken yet is sent on at
// the next refresh or wait, and a new frame is made only once it has gone.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/presenter.h"
#include "platform/terminal.h"
#include "platform/video_memory.h"

namespace platform {

class Display {
 public:
  // textFd: where the final screen also goes as text (-1: nowhere).
  static std::unique_ptr<Display> OnTerminal(int fd, Colours colours, int textFd = -1);
  static std::unique_ptr<Display> AsText(int fd);

  // A descriptor whose becoming readable ends a wait for the terminal early
  // (a signal came); -1: none.
  void WakeOn(int fd) { wakeFd_ = fd; }
  // Where a signal handler's fixed restore bytes go: the terminal's own
  // description that never blocks; -1 when the picture is not drawn.
  int RestoreFd() const { return out_ ? out_->Fd() : -1; }

  // Shows what changed when the last frame is at least a frame's time ago.
  void Refresh(const VideoMemory& video);
  // Shows what changed now (once the terminal has taken the last frame).
  void Flush(const VideoMemory& video);
  // The window changed or the terminal was given back: its size is read
  // again and the next frame paints everything.
  void Repaint();
  // How long a wait for input may last before the display needs the run
  // again (bytes the terminal has not taken yet, the size notice's row due
  // back); -1: no limit.
  int WaitLimitMs() const;

  // The last picture and the terminal left as a shell expects it, on their
  // way to the terminal. Only the first call acts.
  void Finish(const VideoMemory& video);
  // The final screen as text, where it goes; after Finish and the restore
  // of the terminal's modes. Only the first call acts.
  void WriteText(const VideoMemory& video);

  // Bytes wait for the terminal to take them.
  bool Sending() const { return sent_ < queue_.size(); }
  // Sends what the terminal takes, waiting for it up to timeoutMs (negative:
  // no limit) or until the wake descriptor becomes readable.
  void SendWaiting(int timeoutMs);

 private:
  Display(int fd, bool terminal, Colours colours, int textFd);
  // Sends what the terminal takes now.
  void SendSome();

  std::unique_ptr<TerminalOutput> out_;  // the terminal, when the picture is drawn
  int textFd_;
  Presenter presenter_;
  std::string queue_;   // bytes for the terminal; the first sent_ of them have gone
  std::size_t sent_ = 0;
  int stalls_ = 0;      // sends in a row that the terminal took nothing of
  int wakeFd_ = -1;
  std::int64_t lastFrameMs_ = -1000;
  bool finished_ = false;
  bool textWritten_ = false;
};

}  // namespace platform
