// Copying into a host folder's file: the kernel's file-to-file copy where the
// source's bytes lie in a host file and the pages allow, else through the
// one copy buffer; with the write-back hints of large files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/host_folder_drive.h"

namespace platform {
namespace {

// The copy buffer, one for the whole run: large enough that a block costs
// little in calls, small enough to stay in the processor's caches.
constexpr std::size_t kCopyBuffer = std::size_t{256} << 10;
// What the kernel's file-to-file copy moves in one call.
constexpr std::size_t kKernelChunk = std::size_t{8} << 20;
// Below this a copy goes through the buffer, whatever the pages.
constexpr std::uint64_t kPagesMatter = std::uint64_t{1} << 16;
// Files this large start the disk's write-back of each block just written:
// the flush at the end of the transfer then finds most of it on its way.
// (For small files that hint costs more than it saves.)
constexpr std::uint64_t kWriteBehind = std::uint64_t{256} << 10;

// Where a copy of count bytes starts, and what it asks of the kernel.
struct CopyPlan {
  bool kernelCopy = false;   // the kernel's file-to-file copy, from source
  Drive::Extent source;      // where the source's bytes lie
  off_t target = -1;         // the target's offset (-1: not asked)
  bool writeBehind = false;  // start the write-back of every block written
};

// The kernel moves the bytes itself where the source's bytes lie in a host
// file, the copy is large and the two stand at the same place within a
// page. When they do not, the kernel's copy splits every page it moves in
// two, and that costs more than a copy through a buffer, in the copy and
// again when the data is flushed to the disk (the pack holds its files back
// to back, so most of them start somewhere inside a page); and for a small
// file a read and a write cost less than the kernel's copy sets up.
bool SamePlaceInAPage(const Drive::Extent& source, off_t target) {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 && (static_cast<std::int64_t>(source.offset) - target) % page == 0;
}

CopyPlan PlanCopy(Drive& from, int fromFile, int to, std::uint64_t count) {
  CopyPlan plan;
  if (count < kPagesMatter) return plan;
  plan.target = lseek(to, 0, SEEK_CUR);
  plan.writeBehind = plan.target >= 0 && static_cast<std::uint64_t>(plan.target) + count >= kWriteBehind;
  plan.kernelCopy = plan.target >= 0 && from.OfferExtent(fromFile, plan.source) && SamePlaceInAPage(plan.source, plan.target);
  return plan;
}

}  // namespace

bool HostFolderDrive::OfferExtent(int file, Extent& out) {
  const off_t at = lseek(file, 0, SEEK_CUR);
  if (at < 0) return false;
  out = Extent{file, static_cast<std::uint64_t>(at), std::numeric_limits<std::uint64_t>::max(), true};
  return true;
}

// Starts the disk's write-back of bytes just written; durability stays the
// flush's (one syncfs per drive at the end), this only gets it going early.
// The bytes of a small file are left to the drive's flush in the background.
Reason HostFolderDrive::CopyIn(int file, Drive& from, int fromFile, std::uint64_t count, std::uint64_t& copied,
                               bool& failedReading) {
  copied = 0;
  failedReading = false;
  const int fileSystem = host_->FileSystemOf(file);
  host_->fileSystems.Changed(fileSystem);
  CopyPlan plan = PlanCopy(from, fromFile, file, count);
  const off_t start = plan.target;
  const auto wroteBack = [&](std::size_t bytes) {
    if (!plan.writeBehind) {
      host_->Wrote(fileSystem, bytes);
      return;
    }
    sync_file_range(file, plan.target, static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
    plan.target += static_cast<off_t>(bytes);
  };

  while (plan.kernelCopy && copied < count) {
    // A source of several extents (a file of an image) offers the next one
    // when one is used up.
    if (plan.source.length == 0 &&
        !(from.OfferExtent(fromFile, plan.source) && SamePlaceInAPage(plan.source, start + static_cast<off_t>(copied))))
      break;
    const auto chunk = static_cast<std::size_t>(std::min({count - copied, std::uint64_t{kKernelChunk}, plan.source.length}));
    auto offset = static_cast<off_t>(plan.source.offset);
    const ssize_t done = copy_file_range(plan.source.fd, plan.source.atPosition ? nullptr : &offset, file, nullptr,
                                         chunk, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) return 0;  // the end of the source
    if (done > 0) {
      const auto moved = static_cast<std::uint64_t>(done);
      copied += moved;
      plan.source.offset += moved;
      plan.source.length -= moved;
      from.Took(fromFile, moved);
      wroteBack(static_cast<std::size_t>(done));
      continue;
    }
    // Not offered between these two files: the buffer below does it, from
    // where the kernel stopped.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
    return errno;
  }
  if (copied == count) return 0;

  // Never zero-filled: every byte written was read first.
  if (!host_->copyBuffer) host_->copyBuffer.reset(new std::uint8_t[kCopyBuffer]);
  std::uint8_t* const buffer = host_->copyBuffer.get();
  while (copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyBuffer));
    std::size_t got = 0;
    if (const Reason reason = from.Read(fromFile, buffer, want, got)) {
      failedReading = true;
      return reason;
    }
    if (got == 0) return 0;
    std::size_t written = 0;
    const Reason reason = WriteAllTo(file, buffer, got, written);
    copied += written;
    if (reason != 0) return reason;
    wroteBack(written);
  }
  return 0;
}

}  // namespace platform
