/*
 * Puts a fixed run of bytes in front of another input source: reads drain the bytes first, then go
 * straight to that source, which answers all other calls from the start.
 */
#include "platform/typed_ahead.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

class TypedAheadInput final : public InputSource {
 public:
  TypedAheadInput(std::string bytes, std::unique_ptr<InputSource> then)
      : bytes_(std::move(bytes)), then_(std::move(then)) {}

  Result Read(std::uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
    if (position_ == bytes_.size()) return then_->Read(buffer, capacity, timeoutMs);
    const std::size_t count = std::min(capacity, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    // A read never mixes the two sources: 10 bytes read with capacity 8 give 8, then 2, and only
    // the third read reaches then_, with its timeout.
    return {count, false};
  }
  bool IsTerminal() const override { return then_->IsTerminal(); }
  bool CapsLockOn() const override { return then_->CapsLockOn(); }
  void WakeOn(int fd) override { then_->WakeOn(fd); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::unique_ptr<InputSource> then_;
};

}  // namespace

std::unique_ptr<InputSource> TypedAhead(std::string bytes, std::unique_ptr<InputSource> then) {
  return std::make_unique<TypedAheadInput>(std::move(bytes), std::move(then));
}

}  // namespace platform
