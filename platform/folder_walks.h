#pragma once
// The walks from a drive's root to a folder that the run made lately, kept
// so that a run writing thousands of files into a few folders does not find
// every folder on the way again for each file. A walk holds the descriptor
// of the folder it reached and of every folder above it, each with its
// change time as it was before its names were looked at. A walk is given out
// again only while none of the folders above has changed since (no name
// added, removed or renamed there, no change of owner or mode): then each
// name on the way would still be found as before, and the walk leads where
// a new one would. Walks through a symbolic link are never kept.

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A folder descriptor that a walk in progress and the kept walks may hold
// together; the last holder closes it.
class SharedFd {
 public:
  SharedFd() = default;
  explicit SharedFd(int fd);
  int Get() const { return fd_ ? *fd_ : -1; }
  bool Valid() const { return Get() >= 0; }

 private:
  std::shared_ptr<const int> fd_;
};

class FolderWalks {
 public:
  struct Above {
    SharedFd fd;
    timespec changed{};  // its st_ctim before its names were looked at
  };
  struct Walk {
    int drive = -1;
    std::vector<std::string> asked;  // the folders' DOS names as the path gave them
    std::vector<std::string> found;  // the same, spelled as found on the disk
    SharedFd folder;
    std::string folderPath;
    std::vector<Above> above;  // from the drive's root down to the folder's parent
    std::uint64_t used = 0;
  };

  // The kept walk of the first count names on the drive, when it still holds.
  const Walk* Find(int drive, const std::vector<std::string>& names, std::size_t count);
  // Keeps a walk in the place of the one used longest ago.
  void Keep(Walk walk);

 private:
  static constexpr std::size_t kWalks = 8;
  std::array<Walk, kWalks> walks_;
  std::uint64_t clock_ = 0;
};

}  // namespace platform
