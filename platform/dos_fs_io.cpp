// Reading, writing and copying the bytes of open files and devices.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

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

// Writes everything or tells how far it got: a write that takes nothing is
// the disk full.
DosError WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  while (written < count) {
    const ssize_t done = write(fd, bytes + written, count - written);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return DosErrorFromHost(errno, dos::kDiskWriteError);
    if (done == 0) return dos::kDiskWriteError;
    written += static_cast<std::size_t>(done);
  }
  return dos::kOk;
}

// Where a copy of count bytes starts, and what it asks of the kernel.
struct CopyPlan {
  bool kernelCopy = false;   // the kernel's file-to-file copy
  off_t target = -1;         // the target's offset (-1: not asked)
  bool writeBehind = false;  // start the write-back of every block written
};

// The kernel moves the bytes itself where both ends are files, the copy is
// large and the two stand at the same place within a page. When they do
// not, the kernel's copy splits every page it moves in two, and that costs
// more than a copy through a buffer, in the copy and again when the data is
// flushed to the disk (the pack holds its files back to back, so most of
// them start somewhere inside a page); and for a small file a read and a
// write cost less than the kernel's copy sets up.
CopyPlan PlanCopy(const DosHandle& from, const DosHandle& to, std::uint64_t count) {
  CopyPlan plan;
  if (to.IsDevice() || count < kPagesMatter) return plan;
  plan.target = lseek(to.fd, 0, SEEK_CUR);
  plan.writeBehind = plan.target >= 0 && static_cast<std::uint64_t>(plan.target) + count >= kWriteBehind;
  if (from.IsDevice() || plan.target < 0) return plan;
  const off_t source = lseek(from.fd, 0, SEEK_CUR);
  const long page = sysconf(_SC_PAGESIZE);
  plan.kernelCopy = source >= 0 && page > 0 && (source - plan.target) % page == 0;
  return plan;
}

// Starts the disk's write-back of bytes just written; durability stays the
// flush's (one syncfs per drive at the end), this only gets it going early.
// The bytes of a small file are left to the drive's flush in the background.
void StartWriteBack(DosFs::Impl& impl, CopyPlan& plan, const DosHandle& to, std::size_t bytes) {
  if (!plan.writeBehind) {
    impl.Wrote(to.drive, bytes);
    return;
  }
  sync_file_range(to.fd, plan.target, static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
  plan.target += static_cast<off_t>(bytes);
}

}  // namespace

DosError DosFs::Read(DosHandle& file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (dryRun_ && DryOwns(file)) return dos::kOk;  // nothing written is kept to read
  if (!file.IsOpen()) return dos::kFileNotOpen;
  if (!file.readable) return dos::kNotOpenForInput;
  if (file.device == Device::kCon) {
    if (console_ != nullptr) got = console_->ConsoleRead(buffer, capacity);
    return dos::kOk;
  }
  if (file.IsDevice() || capacity == 0) return dos::kOk;
  for (;;) {
    const ssize_t count = read(file.fd, buffer, capacity);
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return dos::kOk;
    }
    if (errno != EINTR) return dos::kDiskReadError;
  }
}

DosError DosFs::Write(DosHandle& file, const std::uint8_t* bytes, std::size_t count) {
  if (dryRun_ && DryOwns(file)) return dos::kOk;
  if (!file.IsOpen()) return dos::kFileNotOpen;
  if (!file.writable) return dos::kNotOpenForOutput;
  switch (file.device) {
    case Device::kNone:
      break;
    case Device::kNul:
      return dos::kOk;
    case Device::kCon:
      if (console_ != nullptr) console_->ConsoleWrite(bytes, count);
      return dos::kOk;
    default:
      return count == 0 ? dos::kOk : dos::kDriveNotReady;
  }
  if (count == 0) return dos::kOk;
  impl_->changed.set(static_cast<std::size_t>(file.drive));
  std::size_t written = 0;
  const DosError error = WriteAll(file.fd, bytes, count, written);
  impl_->Wrote(file.drive, written);
  // An append goes in whole or not at all: a failed write cuts the file back
  // to the length it had when it was opened for appending.
  const auto index = static_cast<std::size_t>(file.fd);
  if (error != dos::kOk && index < impl_->open.size() && impl_->open[index].open &&
      impl_->open[index].appendedFrom >= 0) {
    const off_t length = impl_->open[index].appendedFrom;
    if (ftruncate(file.fd, length) == 0) lseek(file.fd, length, SEEK_SET);
  }
  return error;
}

DosError DosFs::Copy(DosHandle& from, DosHandle& to, std::uint64_t count, std::uint64_t& copied) {
  copied = 0;
  if (!from.IsOpen() || !to.IsOpen()) return dos::kFileNotOpen;
  if (!from.readable) return dos::kNotOpenForInput;
  if (!to.writable) return dos::kNotOpenForOutput;
  if (count == 0) return dos::kOk;
  if (dryRun_ && DryOwns(to)) return DryCopy(from, count, copied);
  if (!to.IsDevice()) impl_->changed.set(static_cast<std::size_t>(to.drive));

  CopyPlan plan = PlanCopy(from, to, count);
  while (plan.kernelCopy && copied < count) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kKernelChunk));
    const ssize_t done = copy_file_range(from.fd, nullptr, to.fd, nullptr, chunk, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) return dos::kOk;  // the end of the source
    if (done > 0) {
      copied += static_cast<std::uint64_t>(done);
      StartWriteBack(*impl_, plan, to, static_cast<std::size_t>(done));
      continue;
    }
    // Not offered between these two files: the buffer below does it, from
    // where the kernel stopped.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
    return DosErrorFromHost(errno, dos::kDiskWriteError);
  }
  if (copied == count) return dos::kOk;

  // Never zero-filled: every byte written was read first.
  if (!impl_->copyBuffer) impl_->copyBuffer.reset(new std::uint8_t[kCopyBuffer]);
  std::uint8_t* const buffer = impl_->copyBuffer.get();
  while (copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyBuffer));
    std::size_t got = 0;
    if (const DosError error = Read(from, buffer, want, got)) return error;
    if (got == 0) return dos::kOk;
    if (to.IsDevice()) {
      if (const DosError error = Write(to, buffer, got)) return error;
      copied += got;
      continue;
    }
    std::size_t written = 0;
    const DosError error = WriteAll(to.fd, buffer, got, written);
    copied += written;
    if (error != dos::kOk) return error;
    StartWriteBack(*impl_, plan, to, written);
  }
  return dos::kOk;
}

}  // namespace platform
