/*
 * Hands out and replaces kept folder walks in a fixed set of slots, aged by a counter that both
 * finding and keeping advance.
 */
#include "platform/folder_walks.h"

#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Unchanged(const FolderWalks::Above& folder) {
  struct stat info {};
  return fstat(folder.fd.Get(), &info) == 0 && SameTime(info.st_ctim, folder.changed);
}

}  // namespace

// A negative descriptor leaves the pointer empty, so Get answers -1 and nothing is closed.
SharedFd::SharedFd(int fd)
    : fd_(fd < 0 ? nullptr : std::shared_ptr<const int>(new int(fd), [](const int* owned) {
        close(*owned);
        delete owned;
      })) {}

const FolderWalks::Walk* FolderWalks::Find(int drive, const std::vector<std::string>& names, std::size_t count) {
  for (Walk& walk : walks_) {
    if (walk.drive != drive || walk.asked.size() != count ||
        !std::equal(walk.asked.begin(), walk.asked.end(), names.begin()))
      continue;
    if (!std::all_of(walk.above.begin(), walk.above.end(), Unchanged)) {
      // Emptying the slot releases its hold on the descriptors and sets used back to 0.
      walk = Walk{};
      return nullptr;
    }
    walk.used = ++clock_;
    return &walk;
  }
  return nullptr;
}

void FolderWalks::Keep(Walk walk) {
  // Counting starts at 1, so empty slots, with used at 0, are filled before a kept walk is
  // replaced.
  walk.used = ++clock_;
  *std::min_element(walks_.begin(), walks_.end(),
                    [](const Walk& a, const Walk& b) { return a.used < b.used; }) = std::move(walk);
}

}  // namespace platform
