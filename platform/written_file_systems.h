#pragma once
// The file systems a run changes, told apart by device, and their flush.
// A drive's folder may hold mount points (a bind mount, a USB stick mounted
// below it), so the files of one drive can lie on several file systems, and
// those of several drives on one; each is flushed once, by one syncfs.
//
// The syncfs goes through a descriptor kept from before the run's first
// change there until the end of the run. The kernel tells a write-back
// failure once to each file that was open when it happened, so a descriptor
// opened just before the flush would miss a failure that another process's
// flush (a `sync -f`) met first. The descriptor kept is one of the run's own
// files or folders there where it has one, so that a folder the run may
// write into but not list is flushed as well.

#include <sys/types.h>

#include <vector>

#include "platform/drive.h"
#include "platform/unique_fd.h"

namespace platform {

class WrittenFileSystems {
 public:
  // The number of a device's file system once it is kept with a
  // descriptor; -1 before (on the way of every file made: no call).
  int Kept(dev_t device) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].device == device && entries_[i].fd.Valid()) return static_cast<int>(i);
    return -1;
  }
  // Keeps a device's file system from now on, to be flushed through fd
  // (taken). Without one (fd invalid, failure the host's reason why none
  // could be had) its flush fails with that reason, unless a later Keep
  // of the same device brings one.
  int Keep(dev_t device, UniqueFd fd, Reason failure);
  // The descriptor flushed through; -1 while there is none.
  int Descriptor(int fileSystem) const { return entries_[static_cast<std::size_t>(fileSystem)].fd.Get(); }

  // Written to since the last flush (-1: a file the run only reads).
  void Changed(int fileSystem) {
    if (fileSystem >= 0) entries_[static_cast<std::size_t>(fileSystem)].changed = true;
  }
  // One syncfs for each file system changed since the last call; the host's
  // reason of the first that failed, or 0.
  Reason Flush();

 private:
  struct Entry {
    dev_t device = 0;
    UniqueFd fd;
    Reason failure = 0;  // why there is no descriptor
    bool changed = false;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform
