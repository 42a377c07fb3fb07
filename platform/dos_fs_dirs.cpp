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
  std::size_t length = 3;  // X:\ .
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

// Whether a resolved name is a folder, asked of the kernel where the tables
// answered.
int OpenFolderItself(Resolved& where) {
  if (!where.exists || where.kind != Kind::kFolder) {
    errno = 0;  // the tables' answer: nothing to try again
    return -1;
  }
  return DosFs::Impl::OpenName(where, O_PATH | O_DIRECTORY);
}

}  // namespace

DosError DosFs::MakeDir(std::string_view name) {
  if (dryRun_) return DryMakeDir(name);
  if (name.empty()) return dos::kPathNotFound;
  Impl::Attempt attempt;
  for (;;) {
    Resolved where;
    if (const DosError error = impl_->Resolve(currentDrive_, name, attempt.For(Lookup{.followLast = false}), where))
      return error;
    if (where.device != Device::kNone || where.exists) return dos::kAccessDenied;
    const int folder = impl_->FolderOf(where);
    if (folder < 0 || mkdirat(folder, where.Leaf(), 0777) != 0) {
      const int reason = errno;
      if (impl_->TryAgain(reason, where, attempt)) continue;
      return DosErrorFromHost(reason, dos::kAccessDenied);
    }
    if (NameCache::Folder* table = impl_->TableOf(where))
      impl_->names.Added(*table, std::move(where.leafKey), where.Leaf(), Kind::kFolder);
    impl_->names.MadeEmpty(where.path);
    impl_->changed.set(static_cast<std::size_t>(where.hostDrive));
    impl_->Wrote(where.hostDrive, WriteBehind::kPerName);
    return dos::kOk;
  }
}

DosError DosFs::ChangeDir(std::string_view name) {
  if (HasDrivePart(name) && !impl_->drives.Mapped(DriveOfLetter(name[0])))
    return dos::kInvalidDrive;
  Impl::Attempt attempt;
  for (;;) {
    Resolved where;
    if (const DosError error =
            impl_->Resolve(currentDrive_, name, attempt.For(Lookup{.mustExist = true, .dosNames = true}), where))
      return error;
    if (where.device != Device::kNone) return dos::kPathNotFound;
    const UniqueFd folder(OpenFolderItself(where));
    if (!folder.Valid()) {
      if (impl_->TryAgain(errno, where, attempt)) continue;
      return dos::kPathNotFound;
    }
    if (DosLength(where.dosNames) > kDirNameLength) return dos::kPathNotFound;
    impl_->currentDirs[static_cast<std::size_t>(where.drive)] = std::move(where.dosNames);
    return dos::kOk;
  }
}

bool DosFs::IsDirectory(std::string_view name) {
  if (dryRun_) return DryIsDirectory(name);
  Impl::Attempt attempt;
  for (;;) {
    Resolved where;
    if (impl_->Resolve(currentDrive_, name, attempt.For(Lookup{.mustExist = true}), where) != dos::kOk) return false;
    if (where.device != Device::kNone) return false;
    const UniqueFd folder(OpenFolderItself(where));
    if (folder.Valid()) return true;
    if (!impl_->TryAgain(errno, where, attempt)) return false;
  }
}

DosError RenameRefusal(const RenameEnd& from, const RenameEnd& to) {
  if (from.drive != to.drive) return dos::kNotSameDevice;
  if (from.deviceOrRoot || to.deviceOrRoot) return dos::kAccessDenied;
  if (!from.exists) return dos::kFileNotFound;
  if (to.exists) return dos::kAccessDenied;
  return dos::kOk;
}

DosError DosFs::Rename(std::string_view oldName, std::string_view newName) {
  if (dryRun_) return DryRename(oldName, newName);
  Impl::Attempt attempt;
  for (;;) {
    Resolved from;
    Resolved to;
    const Lookup asItself = attempt.For(Lookup{.followLast = false});
    if (const DosError error = impl_->Resolve(currentDrive_, oldName, asItself, from)) return error;
    if (const DosError error = impl_->Resolve(currentDrive_, newName, asItself, to)) return error;
    if (const DosError refused =
            RenameRefusal({from.drive, from.device != Device::kNone || from.IsRoot(), from.exists},
                          {to.drive, to.device != Device::kNone || to.IsRoot(), to.exists}))
      return refused;
    const int fromFolder = impl_->FolderOf(from);
    const int toFolder = fromFolder < 0 ? -1 : impl_->FolderOf(to);
    if (toFolder < 0 || RenameNoReplace(fromFolder, from.Leaf(), toFolder, to.Leaf()) != 0) {
      const int reason = errno;
      if (impl_->TryAgain(reason, from, attempt)) {
        impl_->ForgetTablesOf(to);
        continue;
      }
      return DosErrorFromHost(reason, dos::kAccessDenied);
    }
    if (NameCache::Folder* table = impl_->TableOf(from)) impl_->names.Removed(*table, from.Leaf());
    if (NameCache::Folder* table = impl_->TableOf(to))
      impl_->names.Added(*table, std::move(to.leafKey), to.Leaf(), from.kind);
    // What the tables knew below a folder moved is under another path now.
    if (from.kind != Kind::kFile) {
      impl_->names.Forget(from.path);
      impl_->names.Forget(to.path);
    }
    impl_->changed.set(static_cast<std::size_t>(from.hostDrive));
    impl_->changed.set(static_cast<std::size_t>(to.hostDrive));
    return dos::kOk;
  }
}

DosError DosFs::SyncChangedDrives() {
  if (dryRun_) return dos::kOk;
  // A failure that a flush in the background met is this flush's too.
  const int failure = impl_->writeBehind.Finish();
  DosError result = failure == 0 ? dos::kOk : DosErrorFromHost(failure, dos::kDiskWriteError);
  std::set<dev_t> flushed;
  for (std::size_t drive = 0; drive < static_cast<std::size_t>(kDriveCount); ++drive) {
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
