// The descriptor walk: from a drive's root one folder at a time, each
// opened relative to the one before and never through a link by the host;
// a link met on the way is read, and its target found again from the root
// of the drive that holds it, so links are followed only while they stay
// inside a mapped folder. The careful way, taken where the kernel's
// confined lookup refuses a name or is not offered.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/host_folders.h"
#include "platform/real_path.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The room first given to a link's target; longer ones get more.
constexpr std::size_t kLinkRoom = 256;

// A host folder during the walk: its descriptor, its path and its drive.
struct Place {
  UniqueFd fd;
  std::string path;
  int drive = 0;
};

Place RootOf(const HostFolders& impl, int drive) {
  const auto index = static_cast<std::size_t>(drive);
  return Place{UniqueFd(openat(impl.roots[index].Get(), ".", kFolderFlags)), impl.drives.folders[index], drive};
}

std::optional<std::string> ReadLink(int folderFd, const std::string& name) {
  std::string target(kLinkRoom, '\0');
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

Reason Descend(Place& place, const std::string& name) {
  const int fd = openat(place.fd.Get(), name.c_str(), kFolderFlags);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ENOTDIR : EACCES;
  place.fd = UniqueFd(fd);
  place.path = JoinPath(place.path, name);
  return 0;
}

// Where a link leads: the folder holding its target and the target's name
// there ("." for a drive's root).
struct Target {
  Place place;
  std::string leaf = ".";
  bool exists = false;
  struct stat info {};
};

// The target of a link, found again from the root of the drive that holds
// it, one folder at a time and never through a link: a link switched in
// between fails instead of leading elsewhere.
Reason Follow(const HostFolders& impl, const Place& at, const std::string& link, Target& out) {
  const auto target = ReadLink(at.fd.Get(), link);
  if (!target || target->empty()) return EACCES;
  const std::string full = target->front() == '/' ? *target : JoinPath(at.path, *target);
  std::string real;
  std::string leaf;
  if (auto whole = RealPath(full)) {
    real = *whole;
  } else {
    // A link to a name not there yet: its folder must be.
    if (errno != ENOENT) return EACCES;
    const std::size_t slash = full.find_last_of('/');
    leaf = full.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return EACCES;
    auto folder = RealPath(slash == 0 ? "/" : full.substr(0, slash));
    if (!folder) return ENOTDIR;
    real = *folder;
  }
  std::string rest;
  const int drive = impl.drives.DriveHolding(real, rest);
  if (drive < 0) return EACCES;
  std::vector<std::string> parts = SplitHost(rest);
  if (!leaf.empty()) parts.push_back(leaf);

  out.place = RootOf(impl, drive);
  if (!out.place.fd.Valid()) return EACCES;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) {
      out.leaf = parts[i];
      break;
    }
    if (Descend(out.place, parts[i]) != 0) return EACCES;
  }
  out.exists = fstatat(out.place.fd.Get(), out.leaf.c_str(), &out.info, AT_SYMLINK_NOFOLLOW) == 0;
  if (out.exists && S_ISLNK(out.info.st_mode)) return EACCES;
  return 0;
}

class DescriptorWalk {
 public:
  DescriptorWalk(HostFolders& impl, const Lookup& lookup, Resolved& out) : impl_(impl), lookup_(lookup), out_(out) {}

  Reason Run(int drive, Drive::Names names) {
    place_ = RootOf(impl_, drive);
    if (!place_.fd.Valid()) return errno;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
      if (const Reason error = EnterFolder(names[i])) return error;
    return TakeLast(names.back());
  }

 private:
  // The host name a DOS name stands for in the folder reached, and what
  // lies there (a link as itself). A name the folder's table lacks is
  // looked for once more in a new listing when again is set.
  bool Look(std::string_view dosName, const std::string& upper, bool again, std::string& host, struct stat& info) {
    NameCache::Folder* table = impl_.names.Known(place_.path);
    if (table == nullptr) table = &List();
    std::optional<NameCache::Found> found;
    if (table->Listed()) {
      bool unsure = false;
      found = NameCache::Find(*table, dosName, upper, unsure);
      // A new listing takes the old table's place: table follows it.
      if (!found && (again || unsure)) {
        table = &List();
        found = NameCache::Find(*table, dosName, upper, unsure);
      }
    }
    if (found) {
      host = std::move(found->host);
    } else if (!table->Listed()) {
      host = Cp437ToUtf8(dosName);  // an unreadable folder still finds the exact spelling
    } else {
      return false;
    }
    return fstatat(place_.fd.Get(), host.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }

  NameCache::Folder& List() {
    return impl_.names.List(place_.path, openat(place_.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }

  void Found(std::string_view dosName, const std::string& host) {
    if (lookup_.dosNames) out_.dosNames.push_back(Utf8ToCp437(host).value_or(std::string(dosName)));
  }

  Reason EnterFolder(std::string_view dosName) {
    std::string host;
    struct stat info {};
    if (!Look(dosName, DosUpper(dosName), true, host, info)) return ENOTDIR;
    Found(dosName, host);
    if (!S_ISLNK(info.st_mode)) return S_ISDIR(info.st_mode) ? Descend(place_, host) : ENOTDIR;
    Target target;
    if (const Reason error = Follow(impl_, place_, host, target)) return error;
    if (!target.exists || !S_ISDIR(target.info.st_mode)) return ENOTDIR;
    place_ = std::move(target.place);
    if (target.leaf != "." && Descend(place_, target.leaf) != 0) return EACCES;
    return 0;
  }

  Reason TakeLast(std::string_view dosName) {
    std::string upper = DosUpper(dosName);
    std::string host;
    struct stat info {};
    const bool there = Look(dosName, upper, lookup_.mustExist, host, info);
    if (there) Found(dosName, host);
    if (!there) {
      host = Cp437ToUtf8(dosName);
      if (lookup_.dosNames) out_.dosNames.emplace_back(dosName);
    } else if (S_ISLNK(info.st_mode) && lookup_.followLast) {
      Target target;
      if (const Reason error = Follow(impl_, place_, host, target)) return error;
      place_ = std::move(target.place);
      return Fill(target.leaf, std::string(), target.exists, target.info);
    }
    return Fill(host, std::move(upper), there, info);
  }

  Reason Fill(const std::string& leaf, std::string upper, bool exists, const struct stat& info) {
    out_.hostDrive = place_.drive;
    out_.exists = exists;
    out_.kind = exists ? KindOfMode(info.st_mode) : Kind::kUnknown;
    if (leaf == ".") {  // a link to a drive's root
      out_.path = place_.path;
      out_.leafStart = 0;
      out_.at = impl_.roots[static_cast<std::size_t>(place_.drive)].Get();
      return 0;
    }
    out_.path = JoinPath(place_.path, leaf);
    out_.leafStart = out_.path.size() - leaf.size();
    out_.nameStart = out_.leafStart;
    out_.leafKey = std::move(upper);
    out_.table = impl_.names.Known(place_.path);
    out_.tableGeneration = impl_.names.Generation();
    out_.folder = std::move(place_.fd);
    out_.at = out_.folder.Get();
    return 0;
  }

  HostFolders& impl_;
  const Lookup& lookup_;
  Resolved& out_;
  Place place_;
};

}  // namespace

Reason WalkPath(HostFolders& impl, int drive, Drive::Names names, const Lookup& lookup, Resolved& out) {
  return DescriptorWalk(impl, lookup, out).Run(drive, names);
}

}  // namespace platform
