#include <algorithm>
#include <array>
#include <string_view>

#include "common/text_file.h"
#include "common/text_file_blocks.h"
#include "common/whole_number.h"
#include "platform/dos_limits.h"

namespace common {

namespace {
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::size_t kNumberText = 32;
}  // namespace

bool TextFile::CanRead() {
  if (io_.Pending()) return false;
  if (mode_ != Mode::kRead) {
    io_.Record(platform::dos::kNotOpenForInput);
    return false;
  }
  return true;
}

// Makes the next byte available in buffer_[position_]; false at the end of
// the file or when the read failed (the failure then pending).
bool TextFile::Fill() {
  while (position_ >= filled_) {
    if (atEnd_) return false;
    std::size_t got = 0;
    const platform::DosError result = fs_.Read(handle_, buffer_.data(), text_file_blocks::kRecord, got);
    position_ = filled_ = 0;
    if (result != platform::dos::kOk) {
      io_.Record(result);
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    filled_ = got;
    // The LF of a line end whose CR closed the previous block. Looked at
    // only now, so that a line read from the keyboard never waits for it.
    if (skipLf_ && buffer_[0] == kLf) position_ = 1;
    skipLf_ = false;
  }
  return true;
}

void TextFile::PassLineEnd() {
  if (!Fill() || buffer_[position_] != kCr) return;
  ++position_;
  ++lineEnds_;
  if (position_ < filled_) {
    if (buffer_[position_] == kLf) ++position_;
  } else {
    skipLf_ = true;
  }
}

// The bytes of the block from position_ up to the first that ends a line
// (CR, or byte 26 which ends all line reading), or to the block's end.
std::size_t TextFile::LineBytesInBlock() const {
  const auto* start = buffer_.data() + position_;
  const auto* end = buffer_.data() + filled_;
  const auto* stop = std::find_if(start, end, [](std::uint8_t byte) { return byte == kCr || byte == platform::kEndOfText; });
  return static_cast<std::size_t>(stop - start);
}

ShortText TextFile::ReadLine() {
  if (!CanRead()) return {};
  ShortText line;
  lastLineLength_ = 0;
  lastLineHeldLf_ = false;
  // A block at a time: the line keeps what fits, the rest is counted and passed.
  while (Fill()) {
    const std::size_t count = LineBytesInBlock();
    const std::string_view bytes(reinterpret_cast<const char*>(buffer_.data() + position_), count);
    line.Append(bytes);
    lastLineLength_ += count;
    lastLineHeldLf_ = lastLineHeldLf_ || bytes.find(static_cast<char>(kLf)) != std::string_view::npos;
    position_ += count;
    if (position_ < filled_) break;
  }
  if (!io_.Pending()) PassLineEnd();
  return line;
}

void TextFile::SkipLine() {
  if (!CanRead()) return;
  while (Fill()) {
    position_ += LineBytesInBlock();
    if (position_ < filled_) break;
  }
  if (!io_.Pending()) PassLineEnd();
}

std::uint8_t TextFile::ReadByte() {
  if (!CanRead()) return platform::kEndOfText;
  if (!Fill()) {
    if (!io_.Pending()) ++pastEnd_;  // the end, not a failed read
    return platform::kEndOfText;
  }
  return buffer_[position_++];
}

std::int32_t TextFile::ReadNumber() {
  if (!CanRead()) return 0;
  while (Fill() && buffer_[position_] <= 32 && buffer_[position_] != platform::kEndOfText) {
    if (buffer_[position_] == kCr) ++lineEnds_;
    ++position_;
  }
  std::array<char, kNumberText> token{};
  std::size_t length = 0;
  while (length < kNumberText && Fill() && buffer_[position_] > 32) token[length++] = static_cast<char>(buffer_[position_++]);
  if (io_.Pending() || length == 0) return 0;
  const auto number = ParseWholeNumberText(std::string_view(token.data(), length));
  if (!number) {
    io_.Record(platform::dos::kInvalidNumber);
    return 0;
  }
  return *number;
}

bool TextFile::LinesEnded() {
  if (io_.Pending() || mode_ != Mode::kRead) return true;
  return !Fill() || buffer_[position_] == platform::kEndOfText;
}

}  // namespace common
