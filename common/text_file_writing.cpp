#include <algorithm>
#include <array>
#include <cstring>

#include "common/text_file.h"
#include "common/text_file_blocks.h"
#include "platform/dos_limits.h"

namespace common {

bool TextFile::CanWrite() {
  if (io_.Pending()) return false;
  if (mode_ != Mode::kWrite) {
    io_.Record(platform::dos::kNotOpenForOutput);
    return false;
  }
  return true;
}

// Writes the first count buffered bytes and keeps the rest in front. A
// failed write loses the bytes it held; the disk keeps what it took.
platform::DosError TextFile::WriteOut(std::size_t count) {
  const platform::DosError result = fs_.Write(handle_, buffer_.data(), count);
  if (result != platform::dos::kOk) {
    filled_ = 0;
    return result;
  }
  std::memmove(buffer_.data(), buffer_.data() + count, filled_ - count);
  filled_ -= count;
  return result;
}

// Takes bytes for writing: a device gets them at once, a disk file through
// the buffer. Stops at the first failure, which stays pending.
void TextFile::Put(const std::uint8_t* bytes, std::size_t count) {
  if (handle_.IsDevice()) {
    io_.Record(fs_.Write(handle_, bytes, count));
    return;
  }
  while (count > 0 && !io_.Pending()) {
    const std::size_t take = std::min(count, buffer_.size() - filled_);
    std::memcpy(buffer_.data() + filled_, bytes, take);
    filled_ += take;
    written_ += take;
    bytes += take;
    count -= take;
    if (filled_ == buffer_.size()) io_.Record(WriteOut(filled_));
  }
}

void TextFile::WriteByte(std::uint8_t byte) {
  if (CanWrite()) Put(&byte, 1);
}

void TextFile::WriteLine(const ShortText& text) {
  if (!CanWrite()) return;
  // One piece, so that a device gets the line and its end in one write.
  std::array<std::uint8_t, ShortText::kCapacity + 2> line{};
  std::memcpy(line.data(), text.View().data(), text.Length());
  line[text.Length()] = 13;
  line[text.Length() + 1] = 10;
  Put(line.data(), text.Length() + 2);
}

// count bytes of byte 26, for a source that has ended.
void TextFile::PutFiller(std::uint64_t count) {
  std::array<std::uint8_t, text_file_blocks::kRecord> filler{};
  filler.fill(platform::kEndOfText);
  while (count > 0 && !io_.Pending()) {
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, filler.size()));
    Put(filler.data(), take);
    count -= take;
  }
}

}  // namespace common
