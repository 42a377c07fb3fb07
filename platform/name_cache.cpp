#include "platform/name_cache.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/name_rule.h"

namespace platform {
namespace {

bool Below(std::string_view path, std::string_view folder) {
  if (path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

}  // namespace

NameCache::Kind NameCache::KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return NameCache::Kind::kFile;
    case DT_DIR:
      return NameCache::Kind::kFolder;
    case DT_LNK:
      return NameCache::Kind::kLink;
    case DT_UNKNOWN:
      return NameCache::Kind::kUnknown;
    default:
      return NameCache::Kind::kOther;
  }
}

namespace {

const std::string& Itself(const std::string& spelling) { return spelling; }

}  // namespace

std::optional<std::string> UpperDosForm(std::string_view host) {
  if (host == "." || host == "..") return std::nullopt;
  const auto dos = Utf8ToCp437(host);
  if (!dos) return std::nullopt;
  return DosUpper(*dos);
}

void NameCache::Insert(Folder& folder, const std::string& upper, std::string_view host, Kind kind) {
  auto [it, inserted] = folder.names_.try_emplace(upper, Entry{std::string(host), kind, false});
  if (inserted) return;
  Entry& entry = it->second;
  if (entry.host == host) return;
  auto& spellings = folder.spellings_[upper];
  if (!entry.several) spellings.push_back(entry.host);
  entry.several = true;
  spellings.insert(SpellingPlace(spellings, host, Itself), std::string(host));
  if (spellings.front() == host) entry = Entry{std::string(host), kind, true};
}

NameCache::Folder* NameCache::Known(std::string_view path) {
  const auto it = folders_.find(path);
  return it == folders_.end() ? nullptr : &it->second;
}

NameCache::Folder& NameCache::List(std::string_view path, int readFd) {
  ++generation_;
  auto it = folders_.find(path);
  if (it == folders_.end()) {
    if (names_ > maxNames_) {
      folders_.clear();
      names_ = 0;
    }
    it = folders_.try_emplace(std::string(path)).first;
  }
  Folder& folder = it->second;
  names_ -= folder.names_.size();
  folder = Folder{};
  DIR* dir = readFd < 0 ? nullptr : fdopendir(readFd);
  if (dir == nullptr) {
    if (readFd >= 0) close(readFd);
    return folder;
  }
  while (const dirent* entry = readdir(dir)) {
    if (const auto upper = UpperDosForm(entry->d_name)) Insert(folder, *upper, entry->d_name, KindOfType(entry->d_type));
  }
  closedir(dir);
  folder.listed_ = true;
  names_ += folder.names_.size();
  return folder;
}

void NameCache::MadeEmpty(std::string_view path) {
  ++generation_;
  auto it = folders_.find(path);
  if (it == folders_.end()) it = folders_.try_emplace(std::string(path)).first;
  names_ -= it->second.names_.size();
  it->second = Folder{};
  it->second.listed_ = true;
}

void NameCache::Forget(std::string_view path) {
  ++generation_;
  std::erase_if(folders_, [&](const auto& item) {
    if (!Below(item.first, path)) return false;
    names_ -= item.second.names_.size();
    return true;
  });
}

std::optional<NameCache::Found> NameCache::Find(const Folder& folder, std::string_view dosName,
                                               const std::string& upper) {
  const auto it = folder.names_.find(upper);
  if (it == folder.names_.end()) return std::nullopt;
  const Entry& entry = it->second;
  if (!entry.several) return Found{entry.host, entry.kind};
  const auto& spellings = folder.spellings_.at(upper);
  const auto found = SpellingFound(spellings, Cp437ToUtf8(dosName), Itself);
  if (*found != entry.host) return Found{*found, Kind::kUnknown};
  return Found{entry.host, entry.kind};
}

void NameCache::Added(Folder& folder, std::string upper, std::string_view host, Kind kind) {
  if (!folder.listed_) return;
  if (upper.empty()) {
    auto form = UpperDosForm(host);
    if (!form) return;
    upper = std::move(*form);
  }
  const std::size_t before = folder.names_.size();
  Insert(folder, upper, host, kind);
  names_ += folder.names_.size() - before;
}

void NameCache::Removed(Folder& folder, std::string_view host) {
  ++generation_;
  const auto upper = UpperDosForm(host);
  if (!upper) return;
  const auto it = folder.names_.find(*upper);
  if (it == folder.names_.end()) return;
  if (!it->second.several) {
    folder.names_.erase(it);
    --names_;
    return;
  }
  auto& spellings = folder.spellings_[*upper];
  std::erase(spellings, std::string(host));
  Entry& entry = it->second;
  if (entry.host == host) entry = Entry{spellings.front(), Kind::kUnknown, true};
  // One spelling left: the name has no others now, whichever went.
  if (spellings.size() <= 1) {
    entry.several = false;
    folder.spellings_.erase(*upper);
  }
}

}  // namespace platform
