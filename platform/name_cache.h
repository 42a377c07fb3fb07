#pragma once
// The case-insensitive name lookup of host folders. Each folder read in a run
// is kept as a table from the DOS form of its names, upper-cased, to the host
// name, so that finding a name in a folder of thousands of entries does not
// read the folder again. The run's own creations, renames and new folders
// keep the tables in step; a folder changed from outside (its modification
// time or size moved) is read anew.

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace platform {

class NameCache {
 public:
  // Past this many names in all tables together, the other folders' tables
  // are dropped: memory stays bounded however many folders a run visits.
  explicit NameCache(std::size_t maxNames = std::size_t{1} << 20) : maxNames_(maxNames) {}

  // The host name in the folder (a descriptor) that a DOS name (CP437)
  // stands for: the exact spelling when present, else the first match in
  // byte order of the host names. Host names that are no valid UTF-8 or hold
  // characters CP437 lacks are never found.
  std::optional<std::string> Find(int folderFd, std::string_view dosName);

  // The run itself made or removed a name in the folder.
  void Added(int folderFd, const std::string& hostName);
  void Removed(int folderFd, const std::string& hostName);

 private:
  struct Entry {
    std::string host;      // the first match in byte order
    bool several = false;  // more than one spelling of this name is there
  };
  struct Folder {
    timespec stamp{};  // the folder's modification time and size when read
    off_t size = 0;
    bool listed = false;  // false when the folder could not be read
    std::unordered_map<std::string, Entry> names;
  };
  using Key = std::pair<dev_t, ino_t>;

  Folder* Current(int folderFd);
  Folder* Cached(const struct stat& info);
  static void Restamp(const struct stat& info, Folder& folder);
  void Read(int folderFd, Folder& folder);
  static void Insert(Folder& folder, const std::string& upper, const std::string& host);

  std::map<Key, Folder> folders_;
  std::size_t names_ = 0;
  std::size_t maxNames_;
};

}  // namespace platform
