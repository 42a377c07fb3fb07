// The walk from a DOS path to a host folder and name, with the links inside
// the drives followed only while they stay inside a mapped folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/cp437.h"
#include "platform/dos_fs_impl.h"
#include "platform/host_errors.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A host folder during the walk: its descriptor, its path and its drive.
struct Place {
  SharedFd fd;
  std::string path;
  int drive = 0;
};

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::optional<std::string> ReadLink(int folderFd, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlinkat(folderFd, name.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::vector<std::string> SplitHost(const std::string& rest) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

DosError Descend(Place& place, const std::string& name) {
  const int fd = openat(place.fd.Get(), name.c_str(), kFolderFlags);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? dos::kPathNotFound : dos::kAccessDenied;
  place.fd = SharedFd(fd);
  place.path = Join(place.path, name);
  return dos::kOk;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

std::string Resolved::HostPath() const { return IsRoot() ? folderPath : Join(folderPath, leaf); }

namespace {

// The target of a link, found again from the root of the drive that holds
// it, one folder at a time and never through a link: a link switched in
// between fails instead of leading elsewhere.
DosError Follow(const DriveTable& drives, const std::array<UniqueFd, 26>& roots, const Place& at, const std::string& link, Resolved& out) {
  const auto target = ReadLink(at.fd.Get(), link);
  if (!target || target->empty()) return dos::kAccessDenied;
  const std::string full = target->front() == '/' ? *target : Join(at.path, *target);
  std::string real;
  std::string leaf;
  if (auto whole = RealPath(full)) {
    real = *whole;
  } else {
    // A link to a name not there yet: its folder must be.
    if (errno != ENOENT) return dos::kAccessDenied;
    const std::size_t slash = full.find_last_of('/');
    leaf = full.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return dos::kAccessDenied;
    auto folder = RealPath(slash == 0 ? "/" : full.substr(0, slash));
    if (!folder) return dos::kPathNotFound;
    real = *folder;
  }
  std::string rest;
  const int drive = drives.DriveHolding(real, rest);
  if (drive < 0) return dos::kAccessDenied;
  std::vector<std::string> parts = SplitHost(rest);
  if (!leaf.empty()) parts.push_back(leaf);

  Place place{SharedFd(openat(roots[static_cast<std::size_t>(drive)].Get(), ".", kFolderFlags)),
              drives.folders[static_cast<std::size_t>(drive)], drive};
  if (!place.fd.Valid()) return dos::kAccessDenied;
  out.leaf = ".";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) {
      out.leaf = parts[i];
      break;
    }
    if (Descend(place, parts[i]) != dos::kOk) return dos::kAccessDenied;
  }
  out.exists = fstatat(place.fd.Get(), out.leaf.c_str(), &out.info, AT_SYMLINK_NOFOLLOW) == 0;
  if (out.exists && S_ISLNK(out.info.st_mode)) return dos::kAccessDenied;
  out.folder = std::move(place.fd);
  out.folderPath = place.path;
  out.hostDrive = drive;
  return dos::kOk;
}

// What the walk of a path uses of the file system.
struct Walker {
  NameCache& names;
  FolderWalks& walks;
  const DriveTable& drives;
  const std::array<UniqueFd, 26>& roots;
};

// One name of a path in the folder reached so far: a folder on the way is
// entered (kept becomes false when that took a link); the last name fills out.
DosError Step(const Walker& impl, const std::string& dosName, bool last, bool followLast, Resolved& out, Place& place,
              bool& kept) {
  const auto host = impl.names.Find(place.fd.Get(), dosName);
  struct stat info {};
  if (!host || fstatat(place.fd.Get(), host->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (!last) return dos::kPathNotFound;
    out.dosNames.push_back(dosName);
    out.leaf = Cp437ToUtf8(dosName);
    out.exists = false;
    return dos::kOk;
  }
  out.dosNames.push_back(Utf8ToCp437(*host).value_or(dosName));
  if (S_ISLNK(info.st_mode) && (!last || followLast)) {
    kept = false;
    Resolved target;
    if (const DosError error = Follow(impl.drives, impl.roots, place, *host, target)) return error;
    if (last) {
      place = Place{std::move(target.folder), target.folderPath, target.hostDrive};
      out.leaf = target.leaf;
      out.exists = target.exists;
      out.info = target.info;
      return dos::kOk;
    }
    if (!target.exists || !S_ISDIR(target.info.st_mode)) return dos::kPathNotFound;
    place = Place{std::move(target.folder), target.folderPath, target.hostDrive};
    if (!target.IsRoot() && Descend(place, target.leaf) != dos::kOk) return dos::kAccessDenied;
    return dos::kOk;
  }
  if (last) {
    out.leaf = *host;
    out.exists = true;
    out.info = info;
    return dos::kOk;
  }
  if (!S_ISDIR(info.st_mode)) return dos::kPathNotFound;
  return Descend(place, *host);
}

// The folders of a path, all its names but the last, from a walk kept from
// before or by a new walk from the drive's root, which is then kept.
DosError WalkFolders(const Walker& impl, const DosPath& path, Resolved& out, Place& place) {
  const std::size_t count = path.names.size() - 1;
  if (const FolderWalks::Walk* walk = impl.walks.Find(path.drive, path.names, count)) {
    place = Place{walk->folder, walk->folderPath, path.drive};
    out.dosNames = walk->found;
    return dos::kOk;
  }
  const auto driveIndex = static_cast<std::size_t>(path.drive);
  place = Place{SharedFd(openat(impl.roots[driveIndex].Get(), ".", kFolderFlags)), impl.drives.folders[driveIndex],
                path.drive};
  if (!place.fd.Valid()) return DosErrorFromHost(errno, dos::kPathNotFound);
  FolderWalks::Walk walk;
  bool keep = true;
  for (std::size_t i = 0; i < count; ++i) {
    struct stat before {};
    keep = keep && fstat(place.fd.Get(), &before) == 0;
    walk.above.push_back(FolderWalks::Above{place.fd, before.st_ctim});
    if (const DosError error = Step(impl, path.names[i], false, true, out, place, keep)) return error;
  }
  if (keep) {
    walk.drive = path.drive;
    walk.asked.assign(path.names.begin(), path.names.begin() + static_cast<std::ptrdiff_t>(count));
    walk.found = out.dosNames;
    walk.folder = place.fd;
    walk.folderPath = place.path;
    impl.walks.Keep(std::move(walk));
  }
  return dos::kOk;
}

}  // namespace

DosError DosFs::Impl::Resolve(int currentDrive, std::string_view name, bool followLast, Resolved& out) {
  out = Resolved{};
  DosPath path;
  if (const DosError error = ParseDosPath(name, currentDrive, currentDirs, path)) return error;
  if (!drives.Mapped(path.drive)) return dos::kPathNotFound;
  out.drive = path.drive;
  out.device = path.device;
  if (path.device != Device::kNone) return dos::kOk;

  Place place;
  out.leaf = ".";
  if (path.names.empty()) {
    const auto driveIndex = static_cast<std::size_t>(path.drive);
    place = Place{SharedFd(openat(roots[driveIndex].Get(), ".", kFolderFlags)), drives.folders[driveIndex], path.drive};
    if (!place.fd.Valid()) return DosErrorFromHost(errno, dos::kPathNotFound);
    out.exists = fstat(place.fd.Get(), &out.info) == 0;
  } else {
    const Walker walker{names, walks, drives, roots};
    if (const DosError error = WalkFolders(walker, path, out, place)) return error;
    bool unused = true;
    if (const DosError error = Step(walker, path.names.back(), true, followLast, out, place, unused)) return error;
  }
  out.hostDrive = place.drive;
  out.folderPath = place.path;
  out.folder = std::move(place.fd);
  return dos::kOk;
}

void DosFs::Impl::Track(int fd, const struct stat& info, bool reader) {
  open[fd] = OpenFile{info.st_dev, info.st_ino, reader};
}

bool DosFs::Impl::OpenForReading(dev_t dev, ino_t ino) const {
  for (const auto& [fd, file] : open)
    if (file.reader && file.dev == dev && file.ino == ino) return true;
  return false;
}

}  // namespace platform

