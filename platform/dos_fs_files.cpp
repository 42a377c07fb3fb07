// Opening, creating, appending to and closing files and devices.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

constexpr off_t kCutWindow = 128;
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(1);

DosHandle DeviceHandle(Device device) {
  DosHandle handle;
  handle.device = device;
  handle.readable = true;
  handle.writable = true;
  return handle;
}

// Opens the last name of a resolved path; a named pipe or device node on the
// host must never block the open, so O_NONBLOCK is dropped only once the file
// is known to be a regular one.
DosError OpenRegular(const Resolved& where, int flags, int& fd, struct stat& info) {
  fd = openat(where.folder.Get(), where.leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return DosErrorFromHost(errno, dos::kAccessDenied);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    fd = -1;
    return dos::kAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return dos::kOk;
}

// Makes a file that is not there yet. Made with O_EXCL, it is a new, empty,
// regular file of this run: its kind needs no asking, and it is none of the
// files the run reads. False when the name turned up meanwhile (EEXIST), or
// when the folder refuses: fd is then -1 and the usual open decides.
bool CreateNew(const Resolved& where, int& fd) {
  fd = openat(where.folder.Get(), where.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd >= 0;
}

// A file with other names (hard links, maybe outside the drives) keeps its
// bytes under them: the open descriptor is dropped, the name removed and made
// anew, exclusively, as a file of its own.
DosError MakeOwnFile(const Resolved& where, NameCache& names, int& fd) {
  close(fd);
  fd = -1;
  if (unlinkat(where.folder.Get(), where.leaf.c_str(), 0) != 0) return DosErrorFromHost(errno, dos::kAccessDenied);
  names.Removed(where.folder.Get(), where.leaf);
  if (!CreateNew(where, fd)) return DosErrorFromHost(errno, dos::kAccessDenied);
  names.Added(where.folder.Get(), where.leaf);
  return dos::kOk;
}

// Cuts the file at the first byte 26 among its last 128 bytes.
DosError CutAtEndMark(int fd, bool& cut) {
  cut = false;
  struct stat info {};
  if (fstat(fd, &info) != 0) return DosErrorFromHost(errno, dos::kDiskReadError);
  const off_t start = std::max<off_t>(0, info.st_size - kCutWindow);
  std::array<std::uint8_t, kCutWindow> tail{};
  const auto wanted = static_cast<std::size_t>(info.st_size - start);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count = pread(fd, tail.data() + got, wanted - got, start + static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return DosErrorFromHost(errno, dos::kDiskReadError);
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  const auto* mark = std::find(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(got), kEndOfText);
  if (mark == tail.begin() + static_cast<std::ptrdiff_t>(got)) return dos::kOk;
  if (ftruncate(fd, start + (mark - tail.begin())) != 0) return DosErrorFromHost(errno, dos::kAccessDenied);
  cut = true;
  return dos::kOk;
}

// Takes the exclusive lock on a file opened for appending. Another installer
// holds it only for the moment of its append, so the wait is short; a lock
// held for longer than that fails the append rather than hang the run, and
// the machine is served while it waits. A file system that keeps no locks
// is appended to unlocked.
DosError LockWhole(int fd, DosFs& fs) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return dos::kOk;
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return dos::kOk;
    if (errno != EWOULDBLOCK) return DosErrorFromHost(errno, dos::kAccessDenied);
    if (std::chrono::steady_clock::now() >= deadline) return dos::kAccessDenied;
    fs.ServeWhileBusy();
    std::this_thread::sleep_for(kLockRetry);
  }
}

// Opens a name that must already be there: a device fills out and leaves fd
// at -1; a regular file is opened with flags; anything else is refused.
DosError OpenExisting(const Resolved& where, int flags, int& fd, struct stat& info, DosHandle& out) {
  out = DosHandle{};
  fd = -1;
  if (where.device != Device::kNone) {
    out = DeviceHandle(where.device);
    return dos::kOk;
  }
  if (!where.exists) return dos::kFileNotFound;
  if (!S_ISREG(where.info.st_mode)) return dos::kAccessDenied;
  return OpenRegular(where, flags, fd, info);
}

}  // namespace

DosError DosFs::OpenConsole(DosHandle& out) {
  out = DeviceHandle(Device::kCon);
  return dos::kOk;
}

DosError DosFs::OpenRead(std::string_view name, DosHandle& out) {
  out = DosHandle{};
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, true, where)) return error;
  int fd = -1;
  struct stat info {};
  if (const DosError error = OpenExisting(where, O_RDONLY, fd, info, out)) return error;
  if (fd < 0) return dos::kOk;  // a device
  impl_->Track(fd, info, true);
  out.fd = fd;
  out.drive = where.hostDrive;
  out.readable = true;
  return dos::kOk;
}

DosError DosFs::Create(std::string_view name, DosHandle& out) {
  if (dryRun_) return DryCreate(name, false, out);
  out = DosHandle{};
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, true, where)) return error;
  if (where.device != Device::kNone) {
    out = DeviceHandle(where.device);
    return dos::kOk;
  }
  if (where.exists && !S_ISREG(where.info.st_mode)) return dos::kAccessDenied;
  int fd = -1;
  struct stat info {};
  bool made = !where.exists && CreateNew(where, fd);
  if (!made) {
    if (const DosError error = OpenRegular(where, O_WRONLY | O_CREAT, fd, info)) return error;
  }
  if (!where.exists) impl_->names.Added(where.folder.Get(), where.leaf);
  impl_->changed.set(static_cast<std::size_t>(where.hostDrive));
  // Opened without truncating: a file this run is reading (the script, the
  // pack) must come through untouched. A file just made is neither.
  if (!made && impl_->OpenForReading(info.st_dev, info.st_ino)) {
    close(fd);
    return dos::kAccessDenied;
  }
  if (!made && info.st_nlink > 1) {
    if (const DosError error = MakeOwnFile(where, impl_->names, fd)) return error;
    made = true;
    info = {};
  }
  if (!made && info.st_size != 0 && ftruncate(fd, 0) != 0) {
    const int reason = errno;
    close(fd);
    return DosErrorFromHost(reason, dos::kAccessDenied);
  }
  impl_->Track(fd, info, false);
  out.fd = fd;
  out.drive = where.hostDrive;
  out.writable = true;
  return dos::kOk;
}

DosError DosFs::OpenAppend(std::string_view name, DosHandle& out) {
  if (dryRun_) return DryCreate(name, true, out);
  out = DosHandle{};
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, true, where)) return error;
  int fd = -1;
  struct stat info {};
  if (const DosError error = OpenExisting(where, O_RDWR, fd, info, out)) return error;
  if (fd < 0) return dos::kOk;  // a device: no end mark to cut
  // A file with other names (hard links, maybe outside the drives) is not
  // written through this one.
  if (info.st_nlink > 1) {
    close(fd);
    return dos::kAccessDenied;
  }
  // The cut and the append, up to the close, under the lock: installers
  // appending to one file at once each add their whole lines.
  DosError error = LockWhole(fd, *this);
  bool cut = false;
  if (error == dos::kOk) error = CutAtEndMark(fd, cut);
  if (cut) impl_->changed.set(static_cast<std::size_t>(where.hostDrive));
  const off_t length = error == dos::kOk ? lseek(fd, 0, SEEK_END) : -1;
  if (error == dos::kOk && length < 0) error = DosErrorFromHost(errno, dos::kAccessDenied);
  if (error != dos::kOk) {
    close(fd);
    return error;
  }
  impl_->Track(fd, info, false);
  impl_->open[fd].appendedFrom = length;
  out.fd = fd;
  out.drive = where.hostDrive;
  out.readable = true;
  out.writable = true;
  return dos::kOk;
}

DosError DosFs::Close(DosHandle& file) {
  if (dryRun_ && DryOwns(file)) return DryClose(file);
  if (!file.IsOpen()) return dos::kFileNotOpen;
  DosError error = dos::kOk;
  if (file.fd >= 0) {
    // A stale copy of a closed handle must not close a descriptor reused since.
    if (impl_->open.erase(file.fd) == 0) {
      file = DosHandle{};
      return dos::kFileNotOpen;
    }
    // The descriptor is gone after close even when it reports EINTR: never retried.
    if (close(file.fd) != 0 && errno != EINTR) error = DosErrorFromHost(errno, dos::kHardwareFailure);
  }
  file = DosHandle{};
  return error;
}

}  // namespace platform
