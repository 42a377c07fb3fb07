/*
 * Keeps one table of names per host folder path and drops the least recently used tables when
 * their total size passes the bound. Fresh puts an empty table in the map; List fills it from a
 * directory, MadeEmpty leaves it empty, and Added and Removed adjust it later. Growth is added to
 * bytes_ as a difference, and generation_ rises when a table is replaced or dropped or a name is
 * removed, so a holder of a Folder reference must compare it before reuse.
 */
#include "platform/name_cache.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/cp437.h"
#include "platform/dos_path.h"

namespace platform {
namespace {

// The tables used last, which stay whatever the bound: the folder a run
// writes into and those on its way there.
constexpr std::size_t kAlwaysKept = 4;

bool Below(std::string_view path, std::string_view folder) {
  // "/a/bc" is not below "/a/b": the prefix matches, but the next character is no slash. The root
  // needs its own case, as its slash is already part of the prefix.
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

std::optional<std::string> UpperDosForm(std::string_view host) {
  if (host == "." || host == "..") return std::nullopt;
  const auto dos = Utf8ToCp437(host);
  if (!dos) return std::nullopt;
  return DosUpper(*dos);
}

// A folder's table with its path and its place in the map.
std::size_t NameCache::BytesOf(const Folders::value_type& folder) {
  return sizeof(folder) + folder.first.capacity() + folder.second.names_.Bytes();
}

NameCache::Folder* NameCache::Known(std::string_view path) {
  const auto it = folders_.find(path);
  if (it == folders_.end()) return nullptr;
  it->second.used_ = ++uses_;
  return &it->second;
}

void NameCache::Drop(Folders::iterator folder) {
  // Subtracted before the erase, since the size is read from the entry itself.
  bytes_ -= BytesOf(*folder);
  folders_.erase(folder);
}

// While all tables take more than the bound, the one used least lately
// goes first; keep is the one in use.
void NameCache::Trim(const Folder& keep) {
  while (bytes_ > maxBytes_ && folders_.size() > kAlwaysKept) {
    ++generation_;
    const auto lastUse = [&](const auto& folder) {
      // The table in use ranks as the latest, so with more than kAlwaysKept tables another one is
      // always picked.
      return &folder.second == &keep ? std::numeric_limits<std::uint64_t>::max() : folder.second.used_;
    };
    Drop(std::min_element(folders_.begin(), folders_.end(),
                          [&](const auto& a, const auto& b) { return lastUse(a) < lastUse(b); }));
  }
}

// A new table for path in place of the one it had.
NameCache::Folder& NameCache::Fresh(std::string_view path, bool spelled) {
  ++generation_;
  // The old table has to go first: try_emplace would keep it and its names.
  if (const auto old = folders_.find(path); old != folders_.end()) Drop(old);
  const auto it = folders_.try_emplace(std::string(path), Folder(spelled)).first;
  it->second.used_ = ++uses_;
  bytes_ += BytesOf(*it);
  Trim(it->second);
  return it->second;
}

NameCache::Folder& NameCache::List(std::string_view path, int readFd) {
  Folder& folder = Fresh(path, true);
  // fdopendir takes over readFd, and closedir then closes it; when it fails, the descriptor is
  // still ours to close.
  DIR* dir = readFd < 0 ? nullptr : fdopendir(readFd);
  if (dir == nullptr) {
    if (readFd >= 0) close(readFd);
    return folder;
  }
  // Fresh has already counted the empty table, so only the growth from here is added.
  const std::size_t before = folder.names_.Bytes();
  while (const dirent* entry = readdir(dir)) {
    if (const auto upper = UpperDosForm(entry->d_name))
      folder.names_.Add(*upper, entry->d_name, KindOfType(entry->d_type));
  }
  closedir(dir);
  folder.listed_ = true;
  bytes_ += folder.names_.Bytes() - before;
  Trim(folder);
  return folder;
}

void NameCache::MadeEmpty(std::string_view path) { Fresh(path, false).listed_ = true; }

void NameCache::Forget(std::string_view path) {
  ++generation_;
  for (auto it = folders_.begin(); it != folders_.end();) {
    // Steps on before the drop, which invalidates only the erased entry's iterator.
    const auto here = it++;
    if (Below(here->first, path)) Drop(here);
  }
}

std::optional<NameCache::Found> NameCache::Find(const Folder& folder, std::string_view dosName,
                                               std::string_view upper, bool& unsure) {
  Found found;
  const NameTable::Answer answer = folder.names_.Find(dosName, upper, found.host, found.kind);
  unsure = answer == NameTable::Answer::kAsk;
  if (answer != NameTable::Answer::kFound) return std::nullopt;
  return found;
}

void NameCache::Added(Folder& folder, std::string_view upper, std::string_view host, Kind kind) {
  if (!folder.listed_) return;
  // Declared out here because upper may view its text until Add is done.
  std::optional<std::string> form;
  if (upper.empty()) {
    form = UpperDosForm(host);
    if (!form) return;
    upper = *form;
  }
  const std::size_t before = folder.names_.Bytes();
  folder.names_.Add(upper, host, kind);
  bytes_ += folder.names_.Bytes() - before;
  folder.used_ = ++uses_;
  Trim(folder);
}

void NameCache::Removed(Folder& folder, std::string_view host) {
  ++generation_;
  // bytes_ stays as it is: a removal shrinks neither the slots nor the stored spellings.
  if (const auto upper = UpperDosForm(host)) folder.names_.Remove(*upper, host);
}

}  // namespace platform
