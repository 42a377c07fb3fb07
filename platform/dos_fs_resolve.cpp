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
  UniqueFd fd;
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
  place.fd = UniqueFd(fd);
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

  Place place{UniqueFd(openat(roots[static_cast<std::size_t>(drive)].Get(), ".", kFolderFlags)),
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

}  // namespace

DosError DosFs::Impl::Resolve(int currentDrive, std::string_view name, bool followLast, Resolved& out) {
  out = Resolved{};
  DosPath path;
  if (const DosError error = ParseDosPath(name, currentDrive, currentDirs, path)) return error;
  if (!drives.Mapped(path.drive)) return dos::kPathNotFound;
  out.drive = path.drive;
  out.device = path.device;
  if (path.device != Device::kNone) return dos::kOk;

  const auto driveIndex = static_cast<std::size_t>(path.drive);
  Place place{UniqueFd(openat(roots[driveIndex].Get(), ".", kFolderFlags)), drives.folders[driveIndex], path.drive};
  if (!place.fd.Valid()) return DosErrorFromHost(errno, dos::kPathNotFound);
  out.leaf = ".";
  out.exists = fstat(place.fd.Get(), &out.info) == 0;
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    const bool last = i + 1 == path.names.size();
    const std::string& dosName = path.names[i];
    const auto host = names.Find(place.fd.Get(), dosName);
    struct stat info {};
    if (!host || fstatat(place.fd.Get(), host->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (!last) return dos::kPathNotFound;
      out.dosNames.push_back(dosName);
      out.leaf = Cp437ToUtf8(dosName);
      out.exists = false;
      break;
    }
    out.dosNames.push_back(Utf8ToCp437(*host).value_or(dosName));
    if (S_ISLNK(info.st_mode) && (!last || followLast)) {
      Resolved target;
      if (const DosError error = Follow(drives, roots, place, *host, target)) return error;
      if (last) {
        out.folder = std::move(target.folder);
        out.folderPath = target.folderPath;
        out.hostDrive = target.hostDrive;
        out.leaf = target.leaf;
        out.exists = target.exists;
        out.info = target.info;
        return dos::kOk;
      }
      if (!target.exists || !S_ISDIR(target.info.st_mode)) return dos::kPathNotFound;
      place.drive = target.hostDrive;
      place.path = target.folderPath;
      place.fd = std::move(target.folder);
      if (!target.IsRoot() && Descend(place, target.leaf) != dos::kOk) return dos::kAccessDenied;
      continue;
    }
    if (last) {
      out.leaf = *host;
      out.exists = true;
      out.info = info;
      break;
    }
    if (!S_ISDIR(info.st_mode)) return dos::kPathNotFound;
    if (const DosError error = Descend(place, *host)) return error;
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

