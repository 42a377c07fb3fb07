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

// A regular file opened on the host, and the drive that holds it.
struct Opened {
  int fd = -1;
  struct stat info {};
  int drive = 0;
};

// Opens the last name of a resolved path; a named pipe or device node on the
// host must never block the open, so O_NONBLOCK is dropped only once the file
// is known to be a regular one. reason: the host's errno when the open failed.
DosError OpenRegular(const Resolved& where, int flags, Opened& file, int& reason) {
  file.fd = DosFs::Impl::OpenName(where, flags | O_NONBLOCK, 0666);
  if (file.fd < 0) {
    reason = errno;
    return DosErrorFromHost(errno, dos::kAccessDenied);
  }
  if (fstat(file.fd, &file.info) != 0 || !S_ISREG(file.info.st_mode)) {
    close(file.fd);
    file.fd = -1;
    return dos::kAccessDenied;
  }
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  file.drive = where.hostDrive;
  return dos::kOk;
}

bool MayBeRegular(const Resolved& where) { return where.kind == Kind::kFile || where.kind == Kind::kUnknown; }

// Makes a file that is not there yet. Made with O_EXCL, it is a new, empty,
// regular file of this run: its kind needs no asking, and it is none of the
// files the run reads. EEXIST (the name turned up meanwhile) sends the
// caller round again, to the branch below.
DosError CreateNew(DosFs::Impl& impl, Resolved& where, DosHandle& out, int& reason) {
  const int fd = DosFs::Impl::OpenName(where, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    reason = errno;
    return DosErrorFromHost(errno, dos::kAccessDenied);
  }
  if (NameCache::Folder* table = impl.TableOf(where))
    impl.names.Added(*table, std::move(where.leafKey), where.Leaf(), Kind::kFile);
  impl.changed.set(static_cast<std::size_t>(where.hostDrive));
  impl.Wrote(where.hostDrive, WriteBehind::kPerName);
  impl.Track(fd, {}, false);
  out.fd = fd;
  out.drive = where.hostDrive;
  out.writable = true;
  return dos::kOk;
}

// A file with other names (hard links, maybe outside the drives) keeps its
// bytes under them: the name is removed and made anew, exclusively, as a file
// of its own.
DosError MakeOwnFile(DosFs::Impl& impl, Resolved& where, DosHandle& out, int& reason) {
  const int folder = impl.FolderOf(where);
  if (folder < 0 || unlinkat(folder, where.Leaf(), 0) != 0) {
    reason = errno;
    return DosErrorFromHost(errno, dos::kAccessDenied);
  }
  if (NameCache::Folder* table = impl.TableOf(where)) impl.names.Removed(*table, where.Leaf());
  return CreateNew(impl, where, out, reason);
}

// The target exists: a regular file is opened without truncating, so that a
// file this run is reading (the script, the pack) comes through untouched,
// and cut to 0 once it is known to be none of them.
DosError CreateOverExisting(DosFs::Impl& impl, Resolved& where, DosHandle& out, int& reason) {
  if (!MayBeRegular(where)) return dos::kAccessDenied;
  Opened file;
  if (const DosError error = OpenRegular(where, O_WRONLY | O_CREAT, file, reason)) return error;
  impl.changed.set(static_cast<std::size_t>(file.drive));
  if (impl.OpenForReading(file.info.st_dev, file.info.st_ino)) {
    close(file.fd);
    return dos::kAccessDenied;
  }
  if (file.info.st_nlink > 1) {
    close(file.fd);
    return MakeOwnFile(impl, where, out, reason);
  }
  if (file.info.st_size != 0 && ftruncate(file.fd, 0) != 0) {
    const int failure = errno;
    close(file.fd);
    return DosErrorFromHost(failure, dos::kAccessDenied);
  }
  impl.Track(file.fd, file.info, false);
  out.fd = file.fd;
  out.drive = file.drive;
  out.writable = true;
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

// Opens a name that must already be there: a device fills out and leaves
// file.fd at -1; a regular file is opened with flags; anything else is refused.
DosError OpenExisting(DosFs::Impl& impl, int currentDrive, std::string_view name, int flags, Opened& file,
                      DosHandle& out) {
  out = DosHandle{};
  DosFs::Impl::Attempt attempt;
  for (;;) {
    Resolved where;
    if (const DosError error = impl.Resolve(currentDrive, name, attempt.For(Lookup{.mustExist = true}), where))
      return error;
    if (where.device != Device::kNone) {
      out = DeviceHandle(where.device);
      return dos::kOk;
    }
    if (!where.exists) return dos::kFileNotFound;
    if (!MayBeRegular(where)) return dos::kAccessDenied;
    int reason = 0;
    const DosError result = OpenRegular(where, flags, file, reason);
    if (reason != 0 && impl.TryAgain(reason, where, attempt)) continue;
    return result;
  }
}

}  // namespace

DosError DosFs::OpenConsole(DosHandle& out) {
  out = DeviceHandle(Device::kCon);
  return dos::kOk;
}

DosError DosFs::OpenRead(std::string_view name, DosHandle& out) {
  Opened file;
  if (const DosError error = OpenExisting(*impl_, currentDrive_, name, O_RDONLY, file, out)) return error;
  if (file.fd < 0) return dos::kOk;  // a device
  impl_->Track(file.fd, file.info, true);
  out.fd = file.fd;
  out.drive = file.drive;
  out.readable = true;
  return dos::kOk;
}

DosError DosFs::Create(std::string_view name, DosHandle& out) {
  if (dryRun_) return DryCreate(name, false, out);
  out = DosHandle{};
  Impl::Attempt attempt;
  for (;;) {
    Resolved where;
    if (const DosError error = impl_->Resolve(currentDrive_, name, attempt.For(Lookup{}), where)) return error;
    if (where.device != Device::kNone) {
      out = DeviceHandle(where.device);
      return dos::kOk;
    }
    int reason = 0;
    const DosError result = where.exists ? CreateOverExisting(*impl_, where, out, reason)
                                         : CreateNew(*impl_, where, out, reason);
    if (reason != 0 && impl_->TryAgain(reason, where, attempt)) continue;
    return result;
  }
}

DosError DosFs::OpenAppend(std::string_view name, DosHandle& out) {
  if (dryRun_) return DryCreate(name, true, out);
  Opened file;
  if (const DosError error = OpenExisting(*impl_, currentDrive_, name, O_RDWR, file, out)) return error;
  const int fd = file.fd;
  if (fd < 0) return dos::kOk;  // a device: no end mark to cut
  // A file with other names (hard links, maybe outside the drives) is not
  // written through this one.
  if (file.info.st_nlink > 1) {
    close(fd);
    return dos::kAccessDenied;
  }
  // The cut and the append, up to the close, under the lock: installers
  // appending to one file at once each add their whole lines.
  DosError error = LockWhole(fd, *this);
  bool cut = false;
  if (error == dos::kOk) error = CutAtEndMark(fd, cut);
  if (cut) impl_->changed.set(static_cast<std::size_t>(file.drive));
  const off_t length = error == dos::kOk ? lseek(fd, 0, SEEK_END) : -1;
  if (error == dos::kOk && length < 0) error = DosErrorFromHost(errno, dos::kAccessDenied);
  if (error != dos::kOk) {
    close(fd);
    return error;
  }
  impl_->Track(fd, file.info, false);
  impl_->open[static_cast<std::size_t>(fd)].appendedFrom = length;
  out.fd = fd;
  out.drive = file.drive;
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
    if (!impl_->Untrack(file.fd)) {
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
