#pragma once
// Where the picture goes: a terminal, drawn while the run goes on at a pace
// of at most about 60 frames a second, or (for output that is not a terminal)
// nothing until the end, when the final screen is written as text. A picture
// drawn on the controlling terminal may also leave its final screen as text
// on standard output, when that is a pipe or a file.

#include <cstdint>
#include <memory>

#include "platform/presenter.h"
#include "platform/video_memory.h"

namespace platform {

class Display {
 public:
  // textFd: where the final screen also goes as text (-1: nowhere).
  static std::unique_ptr<Display> OnTerminal(int fd, Colours colours, int textFd = -1);
  static std::unique_ptr<Display> AsText(int fd);

  // Shows what changed when the last frame is at least a frame's time ago.
  void Refresh(const VideoMemory& video);
  // Shows what changed now.
  void Flush(const VideoMemory& video);
  // The window changed or the terminal was given back: its size is read
  // again and the next frame paints everything.
  void Repaint();
  // The last picture and the terminal left as a shell expects it, or the
  // final screen as text. Only the first call acts.
  void Finish(const VideoMemory& video);

 private:
  Display(int fd, bool terminal, Colours colours, int textFd);
  void Send(int fd, const std::string& bytes);

  int fd_;
  bool terminal_;
  int textFd_;
  Presenter presenter_;
  std::int64_t lastFrameMs_ = -1000;
  bool finished_ = false;
};

}  // namespace platform
