#pragma once
// A disk whose writes are taken and whose write-back fails: an ext4 file
// system without a journal on a loop device, its image on a tmpfs too small
// for the data. A write lands in the page cache and succeeds; the flush
// that takes it to the image runs out of room and fails, and the kernel
// tells that failure once, to the first flush that meets it. The folder
// structures are written when the file system is made, so only data fails.
// Needs root, loop devices and mkfs.ext4; Why() says what was missing.

#include <string>

namespace test_support {

class FailingDisk {
 public:
  // Mounts the disk on the folder at (which must exist); work is a folder
  // for the image's tmpfs. room: what the image may grow by, as for tmpfs.
  FailingDisk(const std::string& at, const std::string& work, const std::string& room = "4m");
  ~FailingDisk();
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  bool Fail(const std::string& why);
  std::string at_;
  std::string backing_;
  std::string loop_;
  bool mounted_ = false;
  bool backingMounted_ = false;
  std::string why_;
};

}  // namespace test_support
