// A host folder's names: lookups, listings, and the changes made at a name
// looked up (open, create, make a folder, remove, rename).

#include "platform/host_folder_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

namespace platform {
namespace {

Drive::Kind DriveKind(Kind kind) {
  switch (kind) {
    case Kind::kFolder:
      return Drive::Kind::kFolder;
    case Kind::kLink:
      return Drive::Kind::kLink;
    case Kind::kOther:
      return Drive::Kind::kOther;
    case Kind::kFile:
    case Kind::kUnknown:  // the open tells
      return Drive::Kind::kFile;
  }
  return Drive::Kind::kOther;
}

// What a listed entry is, asked of the host where the listing does not say.
Drive::Kind KindOfEntry(int folder, const dirent& entry) {
  const Kind kind = NameCache::KindOfType(entry.d_type);
  if (kind != Kind::kUnknown) return DriveKind(kind);
  struct stat info {};
  if (fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Drive::Kind::kOther;
  return DriveKind(KindOfMode(info.st_mode));
}

// A rename that never replaces what is there, also where the host's own
// no-replace rename is not offered: there a second name is made, then the
// first removed. When the first cannot be removed, the second is removed
// again, so that the rename fails having changed nothing; kUnderBothNames
// when that fails too.
Reason RenameNoReplace(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  if (renameat2(oldFolder, oldName, newFolder, newName, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (linkat(oldFolder, oldName, newFolder, newName, 0) != 0) return errno;
  if (unlinkat(oldFolder, oldName, 0) == 0) return 0;
  const Reason reason = errno;
  return unlinkat(newFolder, newName, 0) == 0 ? reason : kUnderBothNames;
}

}  // namespace

std::optional<DriveSet> HostFolderDrives(const DriveTable& table, std::string& error) {
  const std::shared_ptr<HostFolders> host = HostFolders::Open(table, error);
  if (!host) return std::nullopt;
  DriveSet drives;
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (table.IsFolder(drive)) drives[static_cast<std::size_t>(drive)] = std::make_shared<HostFolderDrive>(host, drive);
  return drives;
}

Reason HostFolderDrive::Failed(Spot& spot, int reason) {
  return host_->TryAgain(reason, spot.where, *spot.round) ? kLookAgain : reason;
}

Reason HostFolderDrive::Look(Names names, const Wanted& wanted, int spot, Round& round, Found& out) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  place.round = &round;
  const Lookup lookup{wanted.followLast, wanted.mustExist, wanted.spelled, (round.state & HostFolders::kWalk) != 0};
  if (const Reason reason = host_->Resolve(drive_, names, lookup, place.where)) return reason;
  out.kind = place.where.exists ? DriveKind(place.where.kind) : Kind::kMissing;
  if (wanted.spelled) out.spelled = std::move(place.where.dosNames);
  return 0;
}

// Whether the name is a folder, asked of the kernel where the tables answered.
Reason HostFolderDrive::CheckFolder(int spot) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (!place.where.exists || place.where.kind != NameCache::Kind::kFolder) return ENOTDIR;
  const int fd = HostFolders::OpenName(place.where, O_PATH | O_DIRECTORY);
  if (fd < 0) return Failed(place, errno);
  close(fd);
  return 0;
}

Reason HostFolderDrive::List(Names folder, std::vector<Listed>& out) {
  out.clear();
  Resolved where;
  Lookup lookup{.mustExist = true};
  int fd = -1;
  for (;;) {
    if (const Reason reason = host_->Resolve(drive_, folder, lookup, where)) return reason;
    if (!where.exists) return ENOENT;
    if (where.kind != NameCache::Kind::kFolder) return ENOTDIR;
    fd = HostFolders::OpenName(where, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) break;
    if (!where.beneath || (errno != EXDEV && errno != ELOOP)) return errno;
    lookup.walk = true;
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int reason = errno;
    close(fd);
    return reason;
  }
  while (const dirent* entry = readdir(dir)) {
    if (!UpperDosForm(entry->d_name)) continue;  // a name DOS cannot see, or . and ..
    out.push_back(Listed{*Utf8ToCp437(entry->d_name), KindOfEntry(dirfd(dir), *entry)});
  }
  closedir(dir);
  return 0;
}

std::optional<std::string> HostFolderDrive::HostPathOf(Names names) {
  Resolved where;
  if (host_->Resolve(drive_, names, Lookup{}, where) != 0) return std::nullopt;
  return where.path;
}

// Opens the last name; a named pipe or device node on the host must never
// block the open, so O_NONBLOCK is dropped only once the file is known to be
// a regular one. A file opened for writing is opened without truncating
// (made when it went away meanwhile): the DOS layer cuts it once it knows
// it may.
Reason HostFolderDrive::Open(int spot, Access access, int& file, Facts& facts) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  const int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY | O_CREAT : O_RDWR;
  const int fd = HostFolders::OpenName(place.where, flags | O_NONBLOCK, 0666);
  if (fd < 0) return Failed(place, errno);
  host_->Track(fd, -1);
  file = fd;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    facts.kind = Kind::kOther;
    return 0;
  }
  facts.kind = S_ISREG(info.st_mode) ? Kind::kFile : Kind::kOther;
  facts.links = info.st_nlink;
  facts.id = FileId{info.st_dev, info.st_ino};
  facts.size = static_cast<std::uint64_t>(info.st_size);
  if (facts.kind != Kind::kFile) return 0;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (access != Access::kRead) {
    const int fileSystem = host_->FileSystemOfFile(info.st_dev, fd);
    host_->files[static_cast<std::size_t>(fd)].fileSystem = fileSystem;
    if (access == Access::kWrite) host_->fileSystems.Changed(fileSystem);  // made, if it went away meanwhile
  }
  return 0;
}

// Made with O_EXCL, it is a new, empty, regular file of this run: its kind
// needs no asking, and it is none of the files the run reads. EEXIST (the
// name turned up meanwhile) has the DOS layer look again.
Reason HostFolderDrive::CreateExclusive(int spot, int& file) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  Resolved& where = place.where;
  const int fd = HostFolders::OpenName(where, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return Failed(place, errno);
  host_->Track(fd, host_->Made(where, NameCache::Kind::kFile, fd));
  file = fd;
  return 0;
}

Reason HostFolderDrive::MakeFolder(int spot) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  Resolved& where = place.where;
  const int folder = host_->FolderOf(where);
  if (folder < 0 || mkdirat(folder, where.Leaf(), 0777) != 0) return Failed(place, errno);
  host_->Made(where, NameCache::Kind::kFolder);
  host_->names.MadeEmpty(where.path);
  return 0;
}

Reason HostFolderDrive::Remove(int spot) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  Resolved& where = place.where;
  const int folder = host_->FolderOf(where);
  if (folder < 0 || unlinkat(folder, where.Leaf(), 0) != 0) return Failed(place, errno);
  if (NameCache::Folder* table = host_->TableOf(where)) host_->names.Removed(*table, where.Leaf());
  host_->fileSystems.Changed(host_->FileSystemAt(where, -1, false));
  return 0;
}

Reason HostFolderDrive::Rename(int fromSpot, int toSpot) {
  Spot& place = spots_[static_cast<std::size_t>(fromSpot)];
  Resolved& from = place.where;
  Resolved& to = spots_[static_cast<std::size_t>(toSpot)].where;
  const int fromFolder = host_->FolderOf(from);
  const int toFolder = fromFolder < 0 ? -1 : host_->FolderOf(to);
  const Reason reason = toFolder < 0 ? errno : RenameNoReplace(fromFolder, from.Leaf(), toFolder, to.Leaf());
  if (reason != 0 && reason != kUnderBothNames) {
    if (host_->TryAgain(reason, from, *place.round)) {
      host_->ForgetTablesOf(to);
      return kLookAgain;
    }
    return reason;
  }
  if (NameCache::Folder* table = host_->TableOf(from); table != nullptr && reason == 0)
    host_->names.Removed(*table, from.Leaf());
  if (NameCache::Folder* table = host_->TableOf(to))
    host_->names.Added(*table, to.leafKey, to.Leaf(), from.kind);
  // What the tables knew below a folder moved is under another path now.
  if (from.kind != NameCache::Kind::kFile) {
    host_->names.Forget(from.path);
    host_->names.Forget(to.path);
  }
  // One file system: the host renames across none.
  const bool openable = from.kind == NameCache::Kind::kFile || from.kind == NameCache::Kind::kFolder;
  host_->fileSystems.Changed(host_->FileSystemAt(to, -1, openable));
  return reason;
}

}  // namespace platform
