/*
 * Supplies input bytes from a string in memory or from a host descriptor. Both sources answer a
 * read with a count and a flag that says the input has ended. A count of 0 without the flag means
 * that nothing came this time and the caller may read again.
 */
#include "platform/input_source.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/caps_lock.h"

namespace platform {
namespace {

class BytesInput final : public InputSource {
 public:
  explicit BytesInput(std::string bytes) : bytes_(std::move(bytes)) {}

  Result Read(std::uint8_t* buffer, std::size_t capacity, int) override {
    const std::size_t count = std::min(capacity, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    // The end is told together with the last bytes: 10 bytes read 4 at a time give 4, 4, then 2
    // with the flag set.
    return {count, position_ == bytes_.size()};
  }
  bool IsTerminal() const override { return false; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

class HostInput final : public InputSource {
 public:
  HostInput(int fd, bool terminal) : fd_(fd), terminal_(terminal), mayAskCapsLock_(terminal) {}

  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    // A read of 0 bytes would return 0 and pass for the end of the file.
    if (capacity == 0) return {};
    pollfd entries[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(entries, wakeFd_ >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == 0) return {};                    // the wait ran out
    if (ready < 0) return {0, errno != EINTR};    // a signal: back to the caller
    const short events = entries[0].revents;
    // The wake descriptor is polled but not read here, so what made it ready stays for its owner
    // to take.
    if (events == 0) return {};                   // woken: a signal came
    // A hang-up still goes on to read, as bytes may be waiting; the read that returns 0 then tells
    // the end.
    if ((events & (POLLIN | POLLHUP)) == 0) return {0, true};  // POLLERR, POLLNVAL
    const ssize_t count = read(fd_, buffer, capacity);
    if (count > 0) return {static_cast<std::size_t>(count), false};
    if (count == 0) return {0, true};             // end of file, or the line hung up
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return {};
    return {0, true};
  }
  bool IsTerminal() const override { return terminal_; }
  void WakeOn(int fd) override { wakeFd_ = fd; }

  bool CapsLockOn() const override {
    if (!mayAskCapsLock_) return false;
    const std::optional<bool> caps = ConsoleCapsLock(fd_);
    // One failed query turns off the later ones, which is why the flag is mutable in a const
    // method.
    if (!caps) mayAskCapsLock_ = false;  // no console: it will not become one
    return caps.value_or(false);
  }

 private:
  int fd_;
  bool terminal_;
  mutable bool mayAskCapsLock_;
  int wakeFd_ = -1;
};

}  // namespace

std::unique_ptr<InputSource> MemoryInput(std::string bytes) {
  return std::make_unique<BytesInput>(std::move(bytes));
}

std::unique_ptr<InputSource> DescriptorInput(int fd, bool terminal) {
  return std::make_unique<HostInput>(fd, terminal);
}

}  // namespace platform
