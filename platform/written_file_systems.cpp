/*
 * Keeps one entry for each device, found by a linear search, and gives each changed one a single
 * syncfs; the index Keep returns is the number Descriptor and Changed take.
 */
#include "platform/written_file_systems.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int WrittenFileSystems::Keep(dev_t device, UniqueFd fd, Reason failure) {
  std::size_t index = 0;
  while (index < entries_.size() && entries_[index].device != device) ++index;
  if (index == entries_.size()) entries_.push_back(Entry{device, UniqueFd(), failure != 0 ? failure : EBADF, false});
  Entry& entry = entries_[index];
  if (!entry.fd.Valid()) {
    entry.fd = std::move(fd);
    if (entry.fd.Valid()) entry.failure = 0;
  }
  return static_cast<int>(index);
}

Reason WrittenFileSystems::Flush() {
  Reason result = 0;
  for (Entry& entry : entries_) {
    if (!entry.changed) continue;
    entry.changed = false;
    const Reason reason = !entry.fd.Valid() ? entry.failure : syncfs(entry.fd.Get()) == 0 ? 0 : errno;
    // A failure does not end the loop: the other changed file systems are still flushed, and the
    // first reason is kept.
    if (result == 0) result = reason;
  }
  return result;
}

}  // namespace platform
