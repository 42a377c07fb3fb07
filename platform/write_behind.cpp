#include "platform/write_behind.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace platform {

WriteBehind::~WriteBehind() { Finish(); }

void WriteBehind::Ask(std::uint64_t& gathered, int fd) {
  gathered = 0;
  if (fd < 0) return;  // the flush at the end tells why it has none
  if (!thread_.joinable()) {
    // Every signal is the run's own thread's to handle: the flushing thread
    // starts with all of them blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    quit_ = false;
    bool started = true;
    try {
      thread_ = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {  // no thread to be had: the flush at the end does it all
      started = false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) return;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  next_ = fd;
  asked_.store(true, std::memory_order_relaxed);
  wake_.notify_one();
}

void WriteBehind::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || next_ >= 0; });
    if (next_ < 0) return;  // quit_, and every flush asked for is done
    const int fd = next_;
    next_ = -1;
    lock.unlock();
    const int failure = syncfs(fd) == 0 ? 0 : errno;
    lock.lock();
    if (failure_ == 0) failure_ = failure;
    asked_.store(false, std::memory_order_release);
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
  std::fill(gathered_.begin(), gathered_.end(), 0);
  asked_.store(false, std::memory_order_relaxed);
  const int failure = failure_;
  failure_ = 0;
  return failure;
}

}  // namespace platform
