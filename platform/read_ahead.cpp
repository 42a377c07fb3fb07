/*
 * Serves small reads from one held block, refilled only once it is used up. The drive's own
 * position therefore runs ahead of position_ by the bytes still held, and Drop takes that lead
 * back with a seek.
 */
#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace platform {

Reason ReadAhead::Read(Drive& drive, int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (capacity == 0) return 0;
  if (at_ == filled_) {
    at_ = filled_ = 0;
    if (capacity >= kBlock) {
      const Reason reason = drive.Read(file, buffer, capacity, got);
      position_ += got;
      return reason;
    }
    // Never zero-filled: only bytes read are ever given.
    if (!bytes_) bytes_.reset(new std::uint8_t[kBlock]);
    if (const Reason reason = drive.Read(file, bytes_.get(), kBlock, filled_)) {
      filled_ = 0;
      return reason;
    }
  }
  got = std::min(capacity, filled_ - at_);
  std::memcpy(buffer, bytes_.get() + at_, got);
  at_ += got;
  position_ += got;
  return 0;
}

std::span<const std::uint8_t> ReadAhead::Held(std::uint64_t count) const {
  if (at_ == filled_) return {};
  return {bytes_.get() + at_, static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - at_))};
}

void ReadAhead::Took(std::uint64_t count) {
  // The count may pass what is held: with 100 bytes held and 300 taken, at_ moves by 100 and
  // position_ by 300.
  at_ += static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - at_));
  position_ += count;
}

Reason ReadAhead::Drop(Drive& drive, int file) {
  // With nothing held the drive already stands at position_.
  if (at_ == filled_) return 0;
  at_ = filled_ = 0;
  return drive.Seek(file, position_);
}

}  // namespace platform
