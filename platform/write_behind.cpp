#include "platform/write_behind.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

WriteBehind::~WriteBehind() { Finish(); }

void WriteBehind::Wrote(int drive, int root, std::uint64_t bytes) {
  std::uint64_t& gathered = gathered_[static_cast<std::size_t>(drive)];
  gathered += bytes;
  if (gathered < kStartAfter) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (busy_ || next_ >= 0) return;  // the next call asks again
  }
  gathered = 0;
  // syncfs wants a descriptor that is open for real, not an O_PATH one.
  const int fd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the flush at the end still comes
  Start(fd);
}

void WriteBehind::Start(int fd) {
  if (!thread_.joinable()) {
    // Every signal is the run's own thread's to handle: the flushing thread
    // starts with all of them blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    quit_ = false;
    thread_ = std::thread([this] { Serve(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  next_ = fd;
  wake_.notify_one();
}

void WriteBehind::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || next_ >= 0; });
    if (next_ < 0) return;  // quit_, and every flush asked for is done
    const int fd = next_;
    next_ = -1;
    busy_ = true;
    lock.unlock();
    const int failure = syncfs(fd) == 0 ? 0 : errno;
    close(fd);
    lock.lock();
    busy_ = false;
    if (failure_ == 0) failure_ = failure;
  }
}

int WriteBehind::Finish() {
  if (thread_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      wake_.notify_one();
    }
    thread_.join();
  }
  gathered_.fill(0);
  const int failure = failure_;
  failure_ = 0;
  return failure;
}

}  // namespace platform
