/*
 * Keeps contents as an ordered list of pieces, each a range of a shared byte source, so that
 * overwriting or cutting rearranges ranges and leaves the old bytes where they are. Write turns
 * its bytes into one piece, a repeated byte or a range of a literal buffer, and Put splices it in
 * by way of Slice, Truncate and Append. No piece stores its own position: reading and slicing add
 * up the lengths from the front to find it.
 */
#include "platform/recorded_contents.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Writes of at least this many bytes, all of one value, are kept as the
// value and a count.
constexpr std::size_t kRepeatAtLeast = 128;

// One byte, as often as asked.
class RepeatedByte final : public ByteSource {
 public:
  explicit RepeatedByte(std::uint8_t byte) : byte_(byte) {}
  // The offset does not matter, as every position holds the same byte; so Append may join two runs
  // of one value even when their sources differ.
  int ReadAt(std::uint64_t /*offset*/, std::uint8_t* buffer, std::size_t count, std::size_t& got) const override {
    std::memset(buffer, byte_, count);
    got = count;
    return 0;
  }
  std::uint8_t Byte() const { return byte_; }

 private:
  std::uint8_t byte_;
};

Piece Repeated(std::uint8_t byte, std::uint64_t count) { return Piece{std::make_shared<RepeatedByte>(byte), 0, count}; }

bool AllOneByte(const std::uint8_t* bytes, std::size_t count) {
  return count >= kRepeatAtLeast && std::all_of(bytes, bytes + count, [&](std::uint8_t byte) { return byte == bytes[0]; });
}

}  // namespace

int LiteralBytes::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const {
  got = offset < bytes_.size() ? std::min<std::size_t>(count, bytes_.size() - static_cast<std::size_t>(offset)) : 0;
  if (got > 0) std::memcpy(buffer, bytes_.data() + offset, got);
  return 0;
}

int RecordedContents::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const {
  got = 0;
  std::uint64_t start = 0;
  for (const Piece& piece : pieces_) {
    if (got == count) break;
    const std::uint64_t end = start + piece.length;
    const std::uint64_t at = offset + got;
    if (at < end) {
      // With pieces of 10 and 20 bytes, a read of 8 at offset 6 takes 4 from the first piece, then
      // 4 from the start of the second.
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - got, end - at));
      std::size_t read = 0;
      if (const int reason = piece.source->ReadAt(piece.offset + (at - start), buffer + got, want, read)) return reason;
      got += read;
      if (read < want) break;  // the source ended early: so does this read
    }
    start = end;
  }
  return 0;
}

void RecordedContents::Append(const Piece& piece) {
  if (piece.length == 0) return;
  size_ += piece.length;
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    const auto* lastRepeat = dynamic_cast<const RepeatedByte*>(last.source.get());
    const auto* repeat = dynamic_cast<const RepeatedByte*>(piece.source.get());
    const bool sameRepeat = lastRepeat != nullptr && repeat != nullptr && lastRepeat->Byte() == repeat->Byte();
    // Other pieces join only when the new one goes on in the same source exactly where the last
    // one ends.
    if (sameRepeat || (last.source == piece.source && last.offset + last.length == piece.offset)) {
      last.length += piece.length;
      return;
    }
  }
  pieces_.push_back(piece);
}

void RecordedContents::Slice(std::uint64_t offset, std::uint64_t length, Pieces& out) const {
  std::uint64_t start = 0;
  const std::uint64_t stop = offset + length;
  for (const Piece& piece : pieces_) {
    const std::uint64_t end = start + piece.length;
    const std::uint64_t from = std::max(start, offset);
    const std::uint64_t to = std::min(end, stop);
    if (from < to) out.push_back(Piece{piece.source, piece.offset + (from - start), to - from});
    start = end;
    if (start >= stop) break;
  }
}

void RecordedContents::Put(std::uint64_t offset, const Pieces& pieces, std::uint64_t length) {
  if (offset < size_) {
    Pieces after;
    // What lies behind the written range is taken out before Truncate drops it: 10 bytes put at 40
    // of 100 keep 50 to 99 in after, cut to 40, then append both.
    if (offset + length < size_) Slice(offset + length, size_ - offset - length, after);
    Truncate(offset);
    for (const Piece& piece : pieces) Append(piece);
    for (const Piece& piece : after) Append(piece);
    return;
  }
  // A write past the end fills the gap with zeros.
  if (offset > size_) Append(Repeated(0, offset - size_));
  for (const Piece& piece : pieces) Append(piece);
}

void RecordedContents::Write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  if (AllOneByte(bytes, count)) {
    Put(offset, {Repeated(bytes[0], count)}, count);
    return;
  }
  // Bytes that continue the last ones written go with them.
  const bool continues = offset == size_ && tail_ && !pieces_.empty() && pieces_.back().source == tail_ &&
                         pieces_.back().offset + pieces_.back().length == tail_->Size();
  // Growing tail_ leaves earlier pieces as they were, since each has its own offset and length.
  if (!continues) tail_ = std::make_shared<LiteralBytes>();
  const std::size_t at = tail_->Size();
  tail_->Bytes().insert(tail_->Bytes().end(), bytes, bytes + count);
  Put(offset, {Piece{tail_, at, count}}, count);
}

void RecordedContents::Truncate(std::uint64_t length) {
  if (length >= size_) {
    // An equal length makes an empty piece, which Append ignores.
    Append(Repeated(0, length - size_));
    return;
  }
  Pieces kept;
  Slice(0, length, kept);
  pieces_.clear();
  size_ = 0;
  for (const Piece& piece : kept) Append(piece);
}

}  // namespace platform
