// Reading, writing and copying the bytes of open files and devices.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

constexpr std::size_t kCopyBlock = std::size_t{1} << 20;
// Below this a copy is too short for the split pages below to matter.
constexpr std::uint64_t kPagesMatter = std::uint64_t{1} << 16;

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

// Whether the two files stand at the same place within a page. When they do
// not, the kernel's copy splits every page it moves in two, and that costs
// more than a copy through a buffer, in the copy and again when the data is
// flushed to the disk (the pack holds its files back to back, so most of
// them start somewhere inside a page).
bool SamePageOffset(int from, int to) {
  const off_t source = lseek(from, 0, SEEK_CUR);
  const off_t target = lseek(to, 0, SEEK_CUR);
  const long page = sysconf(_SC_PAGESIZE);
  return source < 0 || target < 0 || page <= 0 || (source - target) % page == 0;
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
  // An append goes in whole or not at all: a failed write cuts the file back
  // to the length it had when it was opened for appending.
  const auto open = impl_->open.find(file.fd);
  if (error != dos::kOk && open != impl_->open.end() && open->second.appendedFrom >= 0) {
    const off_t length = open->second.appendedFrom;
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

  // The kernel moves the bytes itself where both ends are files: every
  // descriptor here was opened as a regular file.
  bool kernelCopy = !from.IsDevice() && !to.IsDevice() && (count < kPagesMatter || SamePageOffset(from.fd, to.fd));
  while (kernelCopy && copied < count) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyBlock * 64));
    const ssize_t done = copy_file_range(from.fd, nullptr, to.fd, nullptr, chunk, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) return dos::kOk;  // the end of the source
    if (done > 0) {
      copied += static_cast<std::uint64_t>(done);
      continue;
    }
    // Not offered between these two files: the buffer below does it, from
    // where the kernel stopped.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) break;
    return DosErrorFromHost(errno, dos::kDiskWriteError);
  }
  if (copied == count) return dos::kOk;

  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, kCopyBlock)));
  while (copied < count) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, buffer.size()));
    std::size_t got = 0;
    if (const DosError error = Read(from, buffer.data(), want, got)) return error;
    if (got == 0) return dos::kOk;
    if (to.IsDevice()) {
      if (const DosError error = Write(to, buffer.data(), got)) return error;
      copied += got;
      continue;
    }
    std::size_t written = 0;
    const DosError error = WriteAll(to.fd, buffer.data(), got, written);
    copied += written;
    if (error != dos::kOk) return error;
  }
  return dos::kOk;
}

}  // namespace platform
