#include "platform/display.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/text_dump.h"

namespace platform {
namespace {

constexpr std::int64_t kFrameMs = 16;
// A terminal that takes nothing is asked again after a frame's time, then
// after twice as long each time, up to 2^4 frames apart.
constexpr int kMostStallDoublings = 4;

// The coarse clock costs next to nothing, so a refresh after every cell
// write stays cheap; its few milliseconds of grain are fine for a frame pace.
std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// All of it to a pipe or a file; an interruption goes on with the rest, and
// a failure (a reader that has gone) ends the output, not the run.
void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

Display::Display(OutputForm form, int fd, Colours colours, int textFd)
    : form_(form), textFd_(form == OutputForm::kText ? fd : textFd), presenter_(colours) {
  if (form_ == OutputForm::kText) return;
  out_ = std::make_unique<TerminalOutput>(fd);
  Repaint();
}

std::unique_ptr<Display> Display::For(OutputForm form, int fd, Colours colours, int textFd) {
  return std::unique_ptr<Display>(new Display(form, fd, colours, textFd));
}

void Display::Refresh(const VideoMemory& video) {
  if (form_ != OutputForm::kPicture || finished_) return;
  if (NowMs() - lastFrameMs_ < kFrameMs) return;
  Flush(video);
}

void Display::Flush(const VideoMemory& video) {
  SendSome();
  if (form_ != OutputForm::kPicture || finished_ || Sending()) return;
  lastFrameMs_ = NowMs();
  queue_ = presenter_.Frame(video, lastFrameMs_);
  sent_ = 0;
  SendSome();
}

void Display::Repaint() {
  if (form_ != OutputForm::kPicture) return;
  int columns = kColumns;
  int rows = kRows;
  WindowSize(out_->Fd(), columns, rows);
  presenter_.SetSize(columns, rows, NowMs());
}

int Display::WaitLimitMs() const {
  // Bytes the terminal has not taken are offered again after a frame's
  // time, then ever less often while it takes nothing.
  std::int64_t limit = Sending() ? kFrameMs << std::min(stalls_, kMostStallDoublings) : -1;
  const std::int64_t notice = form_ == OutputForm::kPicture ? presenter_.NoticeLeftMs(NowMs()) : -1;
  if (notice >= 0 && (limit < 0 || notice < limit)) limit = notice;
  return static_cast<int>(limit);
}

void Display::ShowLine(std::string_view text) {
  if (form_ != OutputForm::kLines || finished_) return;
  for (const char byte : text) AppendUtf8(queue_, byte == 0 ? U' ' : Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  queue_ += '\n';
  SendSome();
}

void Display::Finish(const VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  if (form_ != OutputForm::kPicture) return;
  // On top of what the terminal has not taken yet: the presenter counts
  // that as shown already.
  presenter_.EndNotice();
  queue_ += presenter_.Frame(video, NowMs()) + presenter_.Leave();
  SendSome();
}

void Display::WriteText(const VideoMemory& video) {
  if (textWritten_) return;
  textWritten_ = true;
  if (form_ == OutputForm::kLines) {
    queue_ += TextDump(video);  // after the lines, on the same terminal
    SendSome();
  } else if (textFd_ >= 0) {
    WriteAll(textFd_, TextDump(video));
  }
}

void Display::SendSome() {
  if (!Sending()) return;
  const std::size_t took = out_->Write(std::string_view(queue_).substr(sent_));
  sent_ += took;
  stalls_ = took == 0 ? stalls_ + 1 : 0;
  if (out_->Gone() || !Sending()) {
    // All sent, or the terminal is gone and nothing more can be shown.
    queue_.clear();
    sent_ = 0;
    stalls_ = 0;
  }
}

void Display::SendWaiting(int timeoutMs) {
  SendSome();
  if (!Sending()) return;
  out_->WaitWritable(timeoutMs, wakeFd_);
  SendSome();
}

}  // namespace platform
