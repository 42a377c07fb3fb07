// Copying into a host folder's file: in blocks that end on the file's
// multiples of the block size, each handed to the disk once it is whole;
// by the kernel's file-to-file copy where the source offers its bytes as a
// run of a host file (a file of an image) and the pages allow, else through
// the one copy buffer.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_folder_drive.h"

namespace platform {
namespace {

// The target is written in blocks of this size, at its multiples: each
// block costs a few calls, and the disk is handed whole runs of pages, none
// of which is written again after its write-back started. It is also the
// size of the copy buffer.
constexpr std::size_t kBlock = std::size_t{1} << 20;
// Below this a copy goes through the buffer, whatever the pages, and starts
// no write-back of its own.
constexpr std::uint64_t kPagesMatter = std::uint64_t{1} << 16;
// Files this large start the disk's write-back of each block: the flush at
// the end of the transfer then finds most of it on its way. (For small
// files that hint costs more than it saves.)
constexpr std::uint64_t kWriteBehind = std::uint64_t{256} << 10;

std::uint64_t PageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::uint64_t>(page) : 4096;
}

// The kernel moves the bytes itself where the source offers them as a run
// of a host file, the copy is large and the two stand at the same place
// within a page. When they do not, the kernel's copy splits every page it
// moves in two, and that costs more than a copy through a buffer, in the
// copy and again when the data is flushed to the disk; and for a small file
// a read and a write cost less than the kernel's copy sets up.
bool SamePlaceInAPage(const Drive::Extent& source, std::uint64_t target) {
  return (source.offset - target) % PageSize() == 0;
}

// Where a copy writes, block by block, and the write-back it starts: a
// block is handed to the disk once whole, and when the copy ends, the whole
// pages it wrote of its last block (the page the file goes on in is left
// to the flush, so that no page is written twice). A copy too small for
// that counts its bytes towards the drive's flush instead.
class Blocks {
 public:
  Blocks(HostFolders& host, int fd, std::uint64_t count) : host_(host), fd_(fd), fileSystem_(host.FileSystemOf(fd)) {
    if (count < kPagesMatter) return;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return;
    at_ = static_cast<std::uint64_t>(at);
    placed_ = true;
    hinted_ = at_ + count >= kWriteBehind;
  }
  bool Placed() const { return placed_; }
  std::uint64_t At() const { return at_; }
  // What the next write may take of left bytes: up to the end of the block.
  std::size_t Room(std::uint64_t left) const {
    const std::uint64_t room = placed_ ? kBlock - at_ % kBlock : kBlock;
    return static_cast<std::size_t>(std::min(left, room));
  }
  void Wrote(std::size_t bytes) {
    at_ += bytes;
    if (!hinted_) {
      host_.Wrote(fileSystem_, bytes);
    } else if (at_ % kBlock == 0) {
      Hint(at_ - kBlock, kBlock);
    }
  }
  void Finish() {
    if (!hinted_ || at_ % kBlock == 0) return;
    const std::uint64_t start = at_ - at_ % kBlock;
    const std::uint64_t end = at_ - at_ % PageSize();
    if (end > start) Hint(start, end - start);
  }

 private:
  // Starts the disk's write-back; durability stays the flush's (one syncfs
  // per file system at the end), this only gets it going early.
  void Hint(std::uint64_t start, std::uint64_t length) const {
    sync_file_range(fd_, static_cast<off_t>(start), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }

  HostFolders& host_;
  int fd_;
  int fileSystem_;
  std::uint64_t at_ = 0;  // the target's offset, when placed
  bool placed_ = false;
  bool hinted_ = false;
};

// Reads into buffer until it holds want bytes or the source ends (ended).
Reason ReadFull(Drive& from, int fromFile, std::uint8_t* buffer, std::size_t want, std::size_t& got, bool& ended) {
  got = 0;
  ended = false;
  while (got < want) {
    std::size_t count = 0;
    if (const Reason reason = from.Read(fromFile, buffer + got, want - got, count)) return reason;
    if (count == 0) {
      ended = true;
      return 0;
    }
    got += count;
  }
  return 0;
}

}  // namespace

Reason HostFolderDrive::CopyIn(int file, std::span<const std::uint8_t> first, Drive& from, int fromFile,
                               std::uint64_t count, std::uint64_t& copied, bool& failedReading) {
  copied = 0;
  failedReading = false;
  host_->fileSystems.Changed(host_->FileSystemOf(file));
  Blocks blocks(*host_, file, count);

  // The bytes given read already go through the buffer; the kernel's copy
  // starts only where they would not stand before it.
  Extent source;
  const bool kernelCopy = first.empty() && blocks.Placed() && from.OfferExtent(fromFile, source) &&
                    SamePlaceInAPage(source, blocks.At());
  bool ended = false;
  while (kernelCopy && copied < count) {
    // A source of several extents (a file of an image) offers the next one
    // when one is used up; one that stands elsewhere in a page goes
    // through the buffer.
    if (source.length == 0 && !(from.OfferExtent(fromFile, source) && SamePlaceInAPage(source, blocks.At()))) break;
    const std::size_t chunk = std::min<std::uint64_t>(blocks.Room(count - copied), source.length);
    auto offset = static_cast<off_t>(source.offset);
    const ssize_t done = copy_file_range(source.fd, source.atPosition ? nullptr : &offset, file, nullptr, chunk, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) {
      ended = true;  // the end of the source
      break;
    }
    if (done < 0) {
      // Not offered between these two files: the buffer below does it,
      // from where the kernel stopped.
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
      return errno;
    }
    const auto moved = static_cast<std::uint64_t>(done);
    copied += moved;
    source.offset += moved;
    source.length -= moved;
    from.Took(fromFile, moved);
    blocks.Wrote(static_cast<std::size_t>(done));
  }

  // Never zero-filled: every byte written was read first.
  if (!ended && copied < count && !host_->copyBuffer) host_->copyBuffer.reset(new std::uint8_t[kBlock]);
  std::uint8_t* const buffer = host_->copyBuffer.get();
  while (copied < count && !ended) {
    // Each write fills the rest of a block: the bytes given first, then
    // those read now.
    const std::size_t room = blocks.Room(count - copied);
    const std::span<const std::uint8_t> given = first.subspan(std::min<std::uint64_t>(copied, first.size()));
    const std::size_t fromGiven = std::min(room, given.size());
    std::size_t got = 0;
    if (const Reason reason = ReadFull(from, fromFile, buffer, room - fromGiven, got, ended)) {
      failedReading = true;
      return reason;
    }
    std::size_t written = 0;
    const Reason reason = WriteAllTo(file, given.first(fromGiven), {buffer, got}, written);
    copied += written;
    blocks.Wrote(written);
    if (reason != 0) return reason;
  }
  blocks.Finish();
  return 0;
}

}  // namespace platform
