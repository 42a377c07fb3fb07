#pragma once
// Where the picture goes: a terminal, drawn while the run goes on at a pace
// of at most about 60 frames a second; a terminal that cannot draw, which
// gets the run's plain lines as they come; or (for output that is not a
// terminal) nothing until the end. The last two end with the final screen as
// text, and a picture drawn on the controlling terminal may also leave its
// final screen as text on standard output, when that is a pipe or a file.
// What goes to a terminal never waits on it: bytes the terminal has not
// taken yet are sent on at the next refresh or wait, and a new frame is made
// only once the last one has gone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_form.h"
#include "platform/presenter.h"
#include "platform/terminal.h"
#include "platform/video_memory.h"

namespace platform {

class Display {
 public:
  // The display for output on fd in that form. textFd: where the final
  // screen of a picture also goes as text (-1: nowhere).
  static std::unique_ptr<Display> For(OutputForm form, int fd, Colours colours, int textFd);

  // A descriptor whose becoming readable ends a wait for the terminal early
  // (a signal came); -1: none.
  void WakeOn(int fd) { wakeFd_ = fd; }
  // Where a signal handler's fixed restore bytes go: the terminal's own
  // description that never blocks; -1 when the picture is not drawn.
  int RestoreFd() const { return form_ == OutputForm::kPicture ? out_->Fd() : -1; }

  // Shows what changed when the last frame is at least a frame's time ago.
  void Refresh(const VideoMemory& video);
  // Shows what changed now (once the terminal has taken the last frame).
  void Flush(const VideoMemory& video);
  // The window changed or the terminal was given back: its size is read
  // again and the next frame paints everything.
  void Repaint();
  // A line of the run (CP437 text) on a terminal that cannot draw; nothing
  // in the other forms.
  void ShowLine(std::string_view text);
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
  Display(OutputForm form, int fd, Colours colours, int textFd);
  // Sends what the terminal takes now.
  void SendSome();

  OutputForm form_;
  std::unique_ptr<TerminalOutput> out_;  // the terminal, in the forms that have one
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
