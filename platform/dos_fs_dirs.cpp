// Folders, renames, the current directories and the flush of changed drives.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

std::size_t DosLength(const std::vector<std::string>& names) {
  std::size_t length = 3;
  for (std::size_t i = 0; i < names.size(); ++i) length += names[i].size() + (i > 0 ? 1 : 0);
  return length;
}

// A rename that never replaces what is there, also where the host's own
// no-replace rename is not offered.
int RenameNoReplace(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  if (renameat2(oldFolder, oldName, newFolder, newName, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  if (linkat(oldFolder, oldName, newFolder, newName, 0) != 0) return -1;
  if (unlinkat(oldFolder, oldName, 0) != 0) {
    const int reason = errno;
    unlinkat(newFolder, newName, 0);
    errno = reason;
    return -1;
  }
  return 0;
}

}  // namespace

DosError DosFs::MakeDir(std::string_view name) {
  if (dryRun_) return DryMakeDir(name);
  if (name.empty()) return dos::kPathNotFound;
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, false, where)) return error;
  if (where.device != Device::kNone || where.exists) return dos::kAccessDenied;
  if (mkdirat(where.folder.Get(), where.leaf.c_str(), 0777) != 0) return DosErrorFromHost(errno, dos::kAccessDenied);
  impl_->names.Added(where.folder.Get(), where.leaf);
  impl_->changed.set(static_cast<std::size_t>(where.hostDrive));
  return dos::kOk;
}

DosError DosFs::ChangeDir(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && !impl_->drives.Mapped(DriveOfLetter(name[0])))
    return dos::kInvalidDrive;
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, true, where)) return error;
  if (where.device != Device::kNone || !where.exists || !S_ISDIR(where.info.st_mode)) return dos::kPathNotFound;
  if (DosLength(where.dosNames) > kDirNameLength) return dos::kPathNotFound;
  impl_->currentDirs[static_cast<std::size_t>(where.drive)] = std::move(where.dosNames);
  return dos::kOk;
}

bool DosFs::IsDirectory(std::string_view name) {
  if (dryRun_) return DryIsDirectory(name);
  Resolved where;
  if (impl_->Resolve(currentDrive_, name, true, where) != dos::kOk) return false;
  return where.device == Device::kNone && where.exists && S_ISDIR(where.info.st_mode);
}

DosError DosFs::Rename(std::string_view oldName, std::string_view newName) {
  if (dryRun_) return DryRename(oldName, newName);
  Resolved from;
  Resolved to;
  if (const DosError error = impl_->Resolve(currentDrive_, oldName, false, from)) return error;
  if (const DosError error = impl_->Resolve(currentDrive_, newName, false, to)) return error;
  if (from.drive != to.drive) return dos::kNotSameDevice;
  if (from.device != Device::kNone || to.device != Device::kNone || from.IsRoot() || to.IsRoot())
    return dos::kAccessDenied;
  if (!from.exists) return dos::kFileNotFound;
  if (to.exists) return dos::kAccessDenied;
  if (RenameNoReplace(from.folder.Get(), from.leaf.c_str(), to.folder.Get(), to.leaf.c_str()) != 0)
    return DosErrorFromHost(errno, dos::kAccessDenied);
  impl_->names.Removed(from.folder.Get(), from.leaf);
  impl_->names.Added(to.folder.Get(), to.leaf);
  impl_->changed.set(static_cast<std::size_t>(from.hostDrive));
  impl_->changed.set(static_cast<std::size_t>(to.hostDrive));
  return dos::kOk;
}

DosError DosFs::SyncChangedDrives() {
  if (dryRun_) return dos::kOk;
  DosError result = dos::kOk;
  std::set<dev_t> flushed;
  for (std::size_t drive = 0; drive < impl_->roots.size(); ++drive) {
    if (!impl_->changed.test(drive)) continue;
    const int fd = openat(impl_->roots[drive].Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
      if (result == dos::kOk) result = DosErrorFromHost(errno, dos::kDiskWriteError);
    } else if (flushed.insert(info.st_dev).second && syncfs(fd) != 0 && result == dos::kOk) {
      result = DosErrorFromHost(errno, dos::kDiskWriteError);
    }
    if (fd >= 0) close(fd);
  }
  impl_->changed.reset();
  return result;
}

}  // namespace platform
