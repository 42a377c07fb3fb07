// A run whose writes go nowhere: the folders made, the files written, the
// renames and the appends are kept as names in memory, and every later call
// sees them as if they were on the drives, so that the steps of a run fail
// and succeed as they would for real. Reads still come from the drives.
//
// Names are kept by their DOS path (drive and upper-cased names, "." and
// ".." applied). A folder kept aside holds nothing of the drives; a folder
// of the drives renamed is seen at its new name without its contents.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"

namespace platform {

struct DosFs::DryRun {
  enum class Kind : std::uint8_t { kGone, kFolder, kFile };
  std::map<std::string, Kind> kept;          // by key: "C:" and "\NAME" for each name
  std::unordered_map<int, std::string> open;  // descriptors of /dev/null standing for the files written

  DryRun() = default;
  DryRun(const DryRun&) = delete;
  DryRun& operator=(const DryRun&) = delete;
  ~DryRun() {
    for (const auto& [fd, key] : open) close(fd);
  }
};

// What a DOS name stands for now.
struct DosFs::DryPlace {
  enum class Kind : std::uint8_t { kMissing, kFolder, kFile, kOther } kind = Kind::kMissing;
  Device device = Device::kNone;
  int drive = 0;
  bool root = false;
  bool onDrive = false;  // found on the drives, not among the names kept aside
  struct stat info {};   // of a file found on the drives
  std::string key;
  // The last name takes more bytes on the host than a host name may hold, so
  // the host refuses to make it.
  bool tooLongToMake = false;
};

void DosFs::DiscardWrites() {
  if (!dryRun_) dryRun_ = std::make_shared<DryRun>();
}

bool DosFs::DryOwns(const DosHandle& file) const { return file.fd >= 0 && dryRun_->open.contains(file.fd); }

DosError DosFs::DryLook(std::string_view name, bool followLast, DryPlace& out) {
  out = DryPlace{};
  DosPath path;
  if (const DosError error = ParseDosPath(name, currentDrive_, impl_->currentDirs, path)) return error;
  if (!impl_->drives.Mapped(path.drive)) return dos::kPathNotFound;
  out.drive = path.drive;
  out.device = path.device;
  out.root = path.names.empty();
  if (path.device != Device::kNone) return dos::kOk;
  out.tooLongToMake = !out.root && Cp437ToUtf8(path.names.back()).size() > NAME_MAX;
  // Each folder on the way is looked up by its own place: the whole
  // place's text up to that folder's end.
  const std::string place = PlaceKey(path);
  std::size_t end = 2;  // after "C:"
  out.key = place.substr(0, end);
  bool insideKept = false;  // below a folder kept aside: nothing of the drives is there
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    const bool last = i + 1 == path.names.size();
    end = std::min(place.find('\\', end + 1), place.size());
    out.key = place.substr(0, end);
    const auto found = dryRun_->kept.find(out.key);
    if (found == dryRun_->kept.end()) {
      if (insideKept && !last) return dos::kPathNotFound;
      continue;
    }
    switch (found->second) {
      case DryRun::Kind::kFolder:
        insideKept = true;
        if (last) out.kind = DryPlace::Kind::kFolder;
        continue;
      case DryRun::Kind::kFile:
        if (!last) return dos::kPathNotFound;
        out.kind = DryPlace::Kind::kFile;
        return dos::kOk;
      case DryRun::Kind::kGone:
        if (!last) return dos::kPathNotFound;
        return dos::kOk;
    }
  }
  if (insideKept) return dos::kOk;
  Resolved where;
  if (const DosError error = impl_->Resolve(currentDrive_, name, Lookup{.followLast = followLast}, where)) return error;
  out.onDrive = true;
  if (!where.exists) {
    out.kind = DryPlace::Kind::kMissing;
    return dos::kOk;
  }
  // Looked at through a descriptor of its own, never past the drive.
  const UniqueFd found(Impl::OpenName(where, O_PATH));
  const bool seen = found.Valid() && fstat(found.Get(), &out.info) == 0;
  out.kind = DryPlace::Kind::kOther;
  if (seen && S_ISDIR(out.info.st_mode)) out.kind = DryPlace::Kind::kFolder;
  if (seen && S_ISREG(out.info.st_mode)) out.kind = DryPlace::Kind::kFile;
  return dos::kOk;
}

DosError DosFs::DryMakeDir(std::string_view name) {
  if (name.empty()) return dos::kPathNotFound;
  DryPlace place;
  if (const DosError error = DryLook(name, false, place)) return error;
  if (place.device != Device::kNone || place.kind != DryPlace::Kind::kMissing) return dos::kAccessDenied;
  if (place.tooLongToMake) return dos::kPathNotFound;
  dryRun_->kept[place.key] = DryRun::Kind::kFolder;
  return dos::kOk;
}

bool DosFs::DryIsDirectory(std::string_view name) {
  DryPlace place;
  return DryLook(name, true, place) == dos::kOk && place.device == Device::kNone &&
         place.kind == DryPlace::Kind::kFolder;
}

// Creating (append false) or appending: a file of the drives that the run
// reads (the script, the pack) is refused as for real.
DosError DosFs::DryCreate(std::string_view name, bool append, DosHandle& out) {
  out = DosHandle{};
  DryPlace place;
  if (const DosError error = DryLook(name, true, place)) return error;
  if (place.device != Device::kNone) {
    OpenConsole(out);  // a device's handle, as for real: the device itself is no file
    out.device = place.device;
    return dos::kOk;
  }
  if (append && place.kind == DryPlace::Kind::kMissing) return dos::kFileNotFound;
  if (place.kind == DryPlace::Kind::kMissing && place.tooLongToMake) return dos::kPathNotFound;
  if (place.kind == DryPlace::Kind::kFolder || place.kind == DryPlace::Kind::kOther) return dos::kAccessDenied;
  if (!append && place.onDrive && place.kind == DryPlace::Kind::kFile &&
      impl_->OpenForReading(place.info.st_dev, place.info.st_ino))
    return dos::kAccessDenied;
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return dos::kTooManyOpenFiles;
  if (!append) dryRun_->kept[place.key] = DryRun::Kind::kFile;
  dryRun_->open[fd] = place.key;
  out.fd = fd;
  out.drive = place.drive;
  out.readable = append;
  out.writable = true;
  return dos::kOk;
}

// The source moves on as if the bytes had been copied.
DosError DosFs::DryCopy(DosHandle& from, std::uint64_t count, std::uint64_t& copied) {
  copied = 0;
  struct stat info {};
  const off_t at = lseek(from.fd, 0, SEEK_CUR);
  if (at < 0 || fstat(from.fd, &info) != 0) return dos::kDiskReadError;
  const std::uint64_t left = info.st_size > at ? static_cast<std::uint64_t>(info.st_size - at) : 0;
  copied = std::min(count, left);
  if (lseek(from.fd, at + static_cast<off_t>(copied), SEEK_SET) < 0) return dos::kDiskReadError;
  return dos::kOk;
}

DosError DosFs::DryClose(DosHandle& file) {
  dryRun_->open.erase(file.fd);
  close(file.fd);
  file = DosHandle{};
  return dos::kOk;
}

DosError DosFs::DryRename(std::string_view oldName, std::string_view newName) {
  DryPlace from;
  DryPlace to;
  if (const DosError error = DryLook(oldName, false, from)) return error;
  if (const DosError error = DryLook(newName, false, to)) return error;
  const auto end = [](const DryPlace& place) {
    return RenameEnd{place.drive, place.device != Device::kNone || place.root, place.kind != DryPlace::Kind::kMissing};
  };
  if (const DosError refused = RenameRefusal(end(from), end(to))) return refused;
  if (to.tooLongToMake) return dos::kPathNotFound;
  auto& kept = dryRun_->kept;
  // What lies below a folder kept aside moves with it; never into itself.
  const std::string below = from.key + "\\";
  if (to.key.starts_with(below)) return dos::kAccessDenied;
  for (auto it = kept.lower_bound(below); it != kept.end() && it->first.starts_with(below);) {
    kept[to.key + it->first.substr(from.key.size())] = it->second;
    it = kept.erase(it);
  }
  kept[to.key] = from.kind == DryPlace::Kind::kFolder ? DryRun::Kind::kFolder : DryRun::Kind::kFile;
  kept[from.key] = DryRun::Kind::kGone;
  return dos::kOk;
}

}  // namespace platform
