#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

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

// At once, not after the output drains: raw mode leaves the output modes as
// they are, so nothing written needs them, and a terminal that reads
// nothing more must not hold the change up.
void Terminal::EnterRaw() {
  if (!savedOk_) return;
  rawOn_ = tcsetattr(fd_, TCSANOW, &raw_) == 0;
}

void Terminal::Restore() {
  if (!rawOn_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  rawOn_ = false;
}

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

namespace {

// The same terminal opened anew, for writing without blocking: by the
// process's own link to the descriptor, else by the terminal's name; -1
// when neither leads to the very device fd is.
int OpenAnew(int fd) {
  struct stat was {};
  if (fstat(fd, &was) != 0 || !S_ISCHR(was.st_mode)) return -1;
  std::string names[2] = {"/proc/self/fd/" + std::to_string(fd), {}};
  char name[PATH_MAX];
  if (ttyname_r(fd, name, sizeof name) == 0) names[1] = name;
  for (const std::string& path : names) {
    if (path.empty()) continue;
    const int opened = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) continue;
    struct stat now {};
    if (fstat(opened, &now) == 0 && now.st_rdev == was.st_rdev) return opened;
    close(opened);
  }
  return -1;
}

}  // namespace

TerminalOutput::TerminalOutput(int fd) : fd_(OpenAnew(fd)) {
  own_ = fd_ >= 0;
  if (!own_) fd_ = fd;
}

TerminalOutput::~TerminalOutput() {
  if (own_) close(fd_);
}

std::size_t TerminalOutput::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (!gone_ && done < bytes.size()) {
    const ssize_t wrote = write(fd_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      break;  // full for now, or a signal for the run to serve first
    } else {
      gone_ = true;
    }
  }
  return done;
}

void TerminalOutput::WaitWritable(int timeoutMs, int wakeFd) const {
  pollfd entries[2] = {{fd_, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
  poll(entries, wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
}

}  // namespace platform
