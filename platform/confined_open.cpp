/*
 * One wrapper round the raw openat2 system call serves the probe and both openers, which differ
 * only in the resolve rules they hand it. Every descriptor it gives back is close-on-exec.
 */
#include "platform/confined_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

int OpenAt2(int folderFd, const char* path, int flags, unsigned mode, unsigned long long resolve) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags) | O_CLOEXEC;
  // openat2 fails with EINVAL when a mode comes with an open that creates nothing, where openat
  // would ignore it.
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = resolve;
  for (;;) {
    const long fd = syscall(SYS_openat2, folderFd, path, &how, sizeof how);
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

}  // namespace

bool ConfinedLookupOffered(int folderFd) {
  // O_PATH needs no read permission on the folder itself.
  const int fd = OpenAt2(folderFd, ".", O_PATH | O_DIRECTORY, 0, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int OpenBeneath(int folderFd, const char* path, int flags, unsigned mode) {
  return OpenAt2(folderFd, path, flags, mode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV);
}

int OpenBeneathNoLinks(int folderFd, const char* path, int flags) {
  return OpenAt2(folderFd, path, flags, 0,
                 RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV);
}

}  // namespace platform
