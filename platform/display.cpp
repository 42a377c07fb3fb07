#include "platform/display.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "platform/terminal.h"
#include "platform/text_dump.h"

namespace platform {
namespace {

constexpr std::int64_t kFrameMs = 16;

// The coarse clock costs next to nothing, so a refresh after every cell
// write stays cheap; its few milliseconds of grain are fine for a frame pace.
std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

Display::Display(int fd, bool terminal, Colours colours, int textFd)
    : fd_(fd), terminal_(terminal), textFd_(textFd), presenter_(colours) {
  if (terminal_) Repaint();
}

std::unique_ptr<Display> Display::OnTerminal(int fd, Colours colours, int textFd) {
  return std::unique_ptr<Display>(new Display(fd, true, colours, textFd));
}

std::unique_ptr<Display> Display::AsText(int fd) {
  return std::unique_ptr<Display>(new Display(fd, false, Colours::kSixteen, fd));
}

void Display::Refresh(const VideoMemory& video) {
  if (!terminal_ || finished_) return;
  if (NowMs() - lastFrameMs_ < kFrameMs) return;
  Flush(video);
}

void Display::Flush(const VideoMemory& video) {
  if (!terminal_ || finished_) return;
  lastFrameMs_ = NowMs();
  Send(fd_, presenter_.Frame(video));
}

void Display::Repaint() {
  if (!terminal_) return;
  int columns = kColumns;
  int rows = kRows;
  WindowSize(fd_, columns, rows);
  presenter_.SetSize(columns, rows);
}

void Display::Finish(const VideoMemory& video) {
  if (finished_) return;
  if (terminal_) Send(fd_, presenter_.Frame(video) + presenter_.Leave());
  if (textFd_ >= 0) Send(textFd_, TextDump(video));
  finished_ = true;
}

// One write per frame; a short write or an interruption goes on with the rest.
void Display::Send(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the output is gone: nothing more can be shown
    }
  }
}

}  // namespace platform
