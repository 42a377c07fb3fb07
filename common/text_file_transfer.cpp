#include <algorithm>

#include "common/text_file.h"
#include "common/text_file_blocks.h"

namespace common {

// The ways faster than byte by byte need two disk files in their modes.
bool TextFile::DiskToDisk(const TextFile& to) const {
  return mode_ == Mode::kRead && to.mode_ == Mode::kWrite && !handle_.IsDevice() && !to.handle_.IsDevice();
}

// The source's next bytes can be had from the file system: its buffer holds
// nothing more, nor a line end's LF to skip.
bool TextFile::BufferSpent() const { return position_ >= filled_ && !skipLf_; }

// A source read to its end gives byte 26 for every further byte: for a disk
// target these go in blocks (a device gets each byte as it is written).
bool TextFile::EndedFor(const TextFile& to) const {
  return mode_ == Mode::kRead && atEnd_ && position_ >= filled_ && to.mode_ == Mode::kWrite &&
         !to.handle_.IsDevice();
}

// The rest of a file that fits the target's buffer, from a source read
// ahead (whose small reads cost no host call), is read into that buffer and
// reaches the disk in one write, at the close.
bool TextFile::Gathers(const TextFile& to, std::uint64_t count) const {
  return count <= to.buffer_.size() - to.filled_ && fs_.ReadsAhead(handle_);
}

// Moves the bulk through the platform's file-to-file copy. The target's
// buffer goes out first, and every piece of the copy ends on the target's
// multiples of the piece size (whole records), so that the disk never holds
// more than a 128-byte buffer would have put there and the drive's blocks
// line up with the file's; the few bytes after the bulk go through the
// buffers. Between the pieces the machine serves its picture and its
// signals, so a large file neither freezes the screen nor holds off an end.
void TextFile::CopyBlocks(TextFile& to, std::uint64_t& remaining) {
  constexpr std::uint64_t kRecord = text_file_blocks::kRecord;
  constexpr std::uint64_t kPiece = text_file_blocks::kCopyPiece;
  const std::uint64_t end = to.written_ + remaining;
  std::uint64_t bulk = end - end % kRecord - to.written_;
  if (bulk == 0 || bulk > remaining) return;
  if (to.filled_ > 0) {
    to.io_.Record(to.WriteOut(to.filled_));
    if (to.io_.Pending()) return;
  }
  while (bulk > 0) {
    const std::uint64_t piece = std::min<std::uint64_t>(bulk, kPiece - to.written_ % kPiece);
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
    if (!from.DiskToDisk(to)) {
      to.WriteByte(from.ReadByte());
      --remaining;
    } else if (!from.BufferSpent()) {
      remaining -= from.MoveBuffered(to, remaining);
    } else if (!bulkTried && !from.Gathers(to, remaining)) {
      bulkTried = true;
      from.CopyBlocks(to, remaining);
    } else {
      remaining -= from.ReadInto(to, remaining);
    }
  }
}

// Moves up to count bytes from the source's buffer (its next block read when
// it is empty) to the target: the same bytes, and the target's buffer goes
// out at the same points. 0 when none could be had: the end of the source
// (then atEnd_), or a failed read (then pending).
std::uint64_t TextFile::MoveBuffered(TextFile& to, std::uint64_t count) {
  if (!Fill()) return 0;
  const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, filled_ - position_));
  to.Put(buffer_.data() + position_, take);
  position_ += take;
  return take;
}

// Reads up to count of the source's next bytes straight into the target's
// buffer, the source's own being spent: the same bytes, read as the source
// gives them, and the target's buffer goes out at the same points. 0 as
// for MoveBuffered.
std::uint64_t TextFile::ReadInto(TextFile& to, std::uint64_t count) {
  if (atEnd_) return 0;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, to.buffer_.size() - to.filled_));
  std::size_t got = 0;
  const platform::DosError result = fs_.Read(handle_, to.buffer_.data() + to.filled_, want, got);
  if (result != platform::dos::kOk) {
    io_.Record(result);
    return 0;
  }
  if (got == 0) {
    atEnd_ = true;
    return 0;
  }
  to.filled_ += got;
  to.written_ += got;
  if (to.filled_ == to.buffer_.size()) to.io_.Record(to.WriteOut(to.filled_));
  return got;
}

}  // namespace common
