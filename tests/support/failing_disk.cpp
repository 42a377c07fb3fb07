#include "tests/support/failing_disk.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace test_support {
namespace {

constexpr off_t kImageSize = off_t{64} << 20;

// The loop device now bound to the image, or "" when none could be had.
// Tests running at once may take the same free device: the one that loses
// asks again.
std::string BindLoop(const std::string& image) {
  const int file = open(image.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0) return {};
  std::string bound;
  for (int attempt = 0; attempt < 8 && bound.empty(); ++attempt) {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int number = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
    if (control >= 0) close(control);
    if (number < 0) break;
    const std::string device = "/dev/loop" + std::to_string(number);
    const int loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loop >= 0 && ioctl(loop, LOOP_SET_FD, file) == 0) bound = device;
    if (loop >= 0) close(loop);
  }
  close(file);
  return bound;
}

}  // namespace

FailingDisk::FailingDisk(const std::string& at, const std::string& work, const std::string& room)
    : at_(at), backing_(work) {
  if (geteuid() != 0) {
    Fail("a loop device needs root");
    return;
  }
  const std::string options = "size=" + room;
  if (mount("tmpfs", backing_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    Fail(std::string("tmpfs refused: ") + std::strerror(errno));
    return;
  }
  backingMounted_ = true;
  const std::string image = backing_ + "/disk.img";
  const int file = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  const bool sized = file >= 0 && ftruncate(file, kImageSize) == 0;
  if (file >= 0) close(file);
  if (!sized) {
    Fail("no image");
    return;
  }
  // Every inode table written now, few of them, no journal, no discard:
  // later the only blocks that need room are the data's.
  const std::string make = "mkfs.ext4 -q -F -O ^has_journal,^resize_inode -E lazy_itable_init=0,nodiscard -N 2048 '" +
                           image + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    Fail("mkfs.ext4 is not there or failed");
    return;
  }
  loop_ = BindLoop(image);
  if (loop_.empty()) {
    Fail("no loop device");
    return;
  }
  if (mount(loop_.c_str(), at_.c_str(), "ext4", 0, "errors=continue") != 0) {
    Fail(std::string("ext4 mount refused: ") + std::strerror(errno));
    return;
  }
  mounted_ = true;
}

FailingDisk::~FailingDisk() {
  if (mounted_) umount2(at_.c_str(), 0);
  if (!loop_.empty()) {
    const int loop = open(loop_.c_str(), O_RDWR | O_CLOEXEC);
    if (loop >= 0) {
      ioctl(loop, LOOP_CLR_FD, 0);
      close(loop);
    }
  }
  if (backingMounted_) umount2(backing_.c_str(), MNT_DETACH);
}

bool FailingDisk::Fail(const std::string& why) {
  why_ = why;
  return false;
}

}  // namespace test_support
