// For counting only: valgrind 3.19 does not know openat2 and answers ENOSYS,
// which sends the installer down its fallback, the descriptor walk. Loaded
// with LD_PRELOAD under valgrind, this answers openat2 with a plain openat of
// the same path, so that the instructions of the normal way can be counted.
// It confines nothing: never use it for an installation.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdarg.h>
#include <sys/syscall.h>

long syscall(long number, ...) {
  va_list args;
  va_start(args, number);
  long a[6];
  for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
  va_end(args);
  if (number == SYS_openat2) {
    const struct open_how* how = (const struct open_how*)a[2];
    return openat((int)a[0], (const char*)a[1], (int)how->flags, (mode_t)how->mode);
  }
  static long (*real)(long, ...);
  if (real == 0) real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
