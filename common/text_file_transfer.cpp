#include <algorithm>

#include "common/text_file.h"
#include "common/text_file_blocks.h"

namespace common {

// The fast way needs two disk files in their modes, no failure, and a
// source whose buffer holds nothing more (nor a line end's LF to skip).
bool TextFile::FastCopyReady(const TextFile& to) const {
  return mode_ == Mode::kRead && to.mode_ == Mode::kWrite && !handle_.IsDevice() && !to.handle_.IsDevice() &&
         position_ >= filled_ && !skipLf_ && !io_.Pending();
}

// A source read to its end gives byte 26 for every further byte: for a disk
// target these go in blocks (a device gets each byte as it is written).
bool TextFile::EndedFor(const TextFile& to) const {
  return mode_ == Mode::kRead && atEnd_ && position_ >= filled_ && to.mode_ == Mode::kWrite &&
         !to.handle_.IsDevice();
}

// Moves the bulk through the platform's file-to-file copy. The target's
// buffer goes out first, and every piece of the copy stops on a whole record
// of the target, so that the disk never holds more than a 128-byte buffer
// would have put there; the few bytes after the bulk go through the buffers.
// Between the pieces the machine serves its picture and its signals, so a
// large file neither freezes the screen nor holds off an end.
void TextFile::CopyBlocks(TextFile& to, std::uint64_t& remaining) {
  constexpr std::uint64_t kRecord = text_file_blocks::kRecord;
  const std::uint64_t end = to.written_ + remaining;
  std::uint64_t bulk = end - end % kRecord - to.written_;
  if (bulk == 0 || bulk > remaining) return;
  if (to.filled_ > 0) {
    to.io_.Record(to.WriteOut(to.filled_));
    if (to.io_.Pending()) return;
  }
  while (bulk > 0) {
    const std::uint64_t piece = std::min<std::uint64_t>(bulk, text_file_blocks::kCopyPiece - to.written_ % kRecord);
    std::uint64_t copied = 0;
    const platform::DosError result = fs_.Copy(handle_, to.handle_, piece, copied);
    to.written_ += copied;
    remaining -= copied;
    bulk -= copied;
    if (result != platform::dos::kOk) {
      io_.Record(result);
      return;
    }
    if (copied < piece) {  // the source ended: byte 26 for each byte past it
      atEnd_ = true;
      pastEnd_ += remaining;
      to.PutFiller(remaining);
      remaining = 0;
      return;
    }
    if (bulk > 0) fs_.ServeWhileBusy();
  }
}

void TextFile::Transfer(TextFile& from, TextFile& to, std::int32_t count) {
  if (count <= 0) return;
  auto remaining = static_cast<std::uint64_t>(count);
  bool bulkTried = false;
  while (remaining > 0 && !from.io_.Pending() && !to.io_.Pending()) {
    if (from.EndedFor(to)) {
      from.pastEnd_ += remaining;
      to.PutFiller(remaining);
      return;
    }
    if (!bulkTried && from.FastCopyReady(to)) {
      bulkTried = true;
      from.CopyBlocks(to, remaining);
      continue;
    }
    if (from.BlockTailReady(to)) {
      remaining -= from.MoveBuffered(to, remaining);
      continue;
    }
    to.WriteByte(from.ReadByte());
    --remaining;
  }
}

// Between two disk files in their modes, the bytes the source's buffer holds
// (its next block read when it is empty) can go to the target at once: the
// same bytes, and the target's buffer goes out at the same points.
bool TextFile::BlockTailReady(const TextFile& to) const {
  return mode_ == Mode::kRead && to.mode_ == Mode::kWrite && !handle_.IsDevice() && !to.handle_.IsDevice();
}

// Moves up to count bytes from the source's buffer; 0 when none could be
// had (the end of the source, or a failed read, then pending), and the
// byte-by-byte way decides.
std::uint64_t TextFile::MoveBuffered(TextFile& to, std::uint64_t count) {
  if (!Fill()) return 0;
  const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - position_));
  to.Put(buffer_.data() + position_, take);
  position_ += take;
  return take;
}

}  // namespace common
