#include "platform/caps_lock.h"

#include <sys/ioctl.h>

#if defined(__linux__)
#include <linux/kd.h>
#endif

namespace platform {

std::optional<bool> ConsoleCapsLock(int fd) {
#if defined(__linux__)
  // The keyboard's lock flags, not the lights: they follow the key even
  // where a program set the lights otherwise.
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0) return std::nullopt;
  return (flags & LED_CAP) != 0;
#else
  (void)fd;
  return std::nullopt;
#endif
}

}  // namespace platform
