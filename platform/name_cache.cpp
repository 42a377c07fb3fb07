#include "platform/name_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/dos_path.h"

namespace platform {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Present(int folderFd, const std::string& host) {
  struct stat info {};
  return fstatat(folderFd, host.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The upper-cased DOS form of a host name, or nothing when DOS cannot see it.
std::optional<std::string> UpperDosForm(const std::string& host) {
  if (host == "." || host == "..") return std::nullopt;
  const auto dos = Utf8ToCp437(host);
  if (!dos) return std::nullopt;
  return DosUpper(*dos);
}

}  // namespace

void NameCache::Insert(Folder& folder, const std::string& upper, const std::string& host) {
  auto [it, inserted] = folder.names.try_emplace(upper, Entry{host, false});
  if (inserted) return;
  it->second.several = true;
  if (host < it->second.host) it->second.host = host;
}

void NameCache::Read(int folderFd, Folder& folder) {
  names_ -= folder.names.size();
  folder.names.clear();
  folder.listed = false;
  const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string host = entry->d_name;
    if (const auto upper = UpperDosForm(host)) Insert(folder, *upper, host);
  }
  closedir(dir);
  folder.listed = true;
  names_ += folder.names.size();
}

NameCache::Folder* NameCache::Cached(const struct stat& info) {
  const auto it = folders_.find(Key{info.st_dev, info.st_ino});
  return it == folders_.end() ? nullptr : &it->second;
}

NameCache::Folder* NameCache::Current(int folderFd) {
  struct stat info {};
  if (fstat(folderFd, &info) != 0) return nullptr;
  const Key key{info.st_dev, info.st_ino};
  auto it = folders_.find(key);
  if (it != folders_.end() && SameTime(it->second.stamp, info.st_mtim) && it->second.size == info.st_size)
    return &it->second;
  if (it == folders_.end()) {
    if (names_ > maxNames_) {
      folders_.clear();
      names_ = 0;
    }
    it = folders_.try_emplace(key).first;
  }
  it->second.stamp = info.st_mtim;
  it->second.size = info.st_size;
  Read(folderFd, it->second);
  return &it->second;
}

void NameCache::Restamp(const struct stat& info, Folder& folder) {
  folder.stamp = info.st_mtim;
  folder.size = info.st_size;
}

std::optional<std::string> NameCache::Find(int folderFd, std::string_view dosName) {
  const std::string exact = Cp437ToUtf8(dosName);
  Folder* folder = Current(folderFd);
  // An unreadable folder (search but no read permission) still finds the
  // exact spelling.
  if (folder == nullptr || !folder->listed) {
    if (Present(folderFd, exact)) return exact;
    return std::nullopt;
  }
  const auto it = folder->names.find(DosUpper(dosName));
  if (it == folder->names.end()) return std::nullopt;
  const Entry& entry = it->second;
  if (entry.host == exact || !entry.several) return entry.host;
  if (Present(folderFd, exact)) return exact;
  return entry.host;
}

// One look at the folder, after the change, both finds its table and stamps it.
void NameCache::Added(int folderFd, const std::string& hostName) {
  struct stat info {};
  if (fstat(folderFd, &info) != 0) return;
  Folder* folder = Cached(info);
  if (folder == nullptr || !folder->listed) return;
  if (const auto upper = UpperDosForm(hostName)) {
    const std::size_t before = folder->names.size();
    Insert(*folder, *upper, hostName);
    names_ += folder->names.size() - before;
  }
  Restamp(info, *folder);
}

void NameCache::Removed(int folderFd, const std::string& hostName) {
  struct stat info {};
  if (fstat(folderFd, &info) != 0) return;
  Folder* folder = Cached(info);
  if (folder == nullptr || !folder->listed) return;
  const auto upper = UpperDosForm(hostName);
  if (!upper) {
    Restamp(info, *folder);
    return;
  }
  const auto it = folder->names.find(*upper);
  if (it == folder->names.end()) {
    Restamp(info, *folder);
  } else if (it->second.several) {
    // Another spelling stays; which one comes first is the folder's to say.
    folder->stamp = timespec{};
  } else {
    folder->names.erase(it);
    --names_;
    Restamp(info, *folder);
  }
}

}  // namespace platform
