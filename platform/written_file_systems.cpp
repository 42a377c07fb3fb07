#include "platform/written_file_systems.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int WrittenFileSystems::Find(dev_t device) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].device == device) return static_cast<int>(i);
  return -1;
}

int WrittenFileSystems::Keep(dev_t device, UniqueFd fd, Reason failure) {
  int fileSystem = Find(device);
  if (fileSystem < 0) {
    fileSystem = static_cast<int>(entries_.size());
    entries_.push_back(Entry{device, UniqueFd(), failure != 0 ? failure : EBADF, false});
  }
  Entry& entry = entries_[static_cast<std::size_t>(fileSystem)];
  if (!entry.fd.Valid()) {
    entry.fd = std::move(fd);
    if (entry.fd.Valid()) entry.failure = 0;
  }
  return fileSystem;
}

Reason WrittenFileSystems::Flush() {
  Reason result = 0;
  for (Entry& entry : entries_) {
    if (!entry.changed) continue;
    entry.changed = false;
    const Reason reason = !entry.fd.Valid() ? entry.failure : syncfs(entry.fd.Get()) == 0 ? 0 : errno;
    if (result == 0) result = reason;
  }
  return result;
}

}  // namespace platform
