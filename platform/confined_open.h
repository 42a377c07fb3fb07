#pragma once
// The kernel's confined lookup: a whole relative path opened below a folder
// descriptor in one call, the kernel refusing every step that would leave
// it ("..", absolute links, links that climb out, the magic links of /proc)
// or its file system (a mount point on the way), and following only the
// relative links that stay below it.

namespace platform {

// Whether the kernel offers the confined lookup here (it may lack it, or a
// seccomp filter refuse it), asked of a folder descriptor.
bool ConfinedLookupOffered(int folderFd);

// openat(2) with the path confined below folderFd and to its mount; -1 with
// errno on failure (EXDEV or ELOOP when a step would lead out).
int OpenBeneath(int folderFd, const char* path, int flags, unsigned mode = 0);

// The same, with symbolic links refused on the way (ELOOP).
int OpenBeneathNoLinks(int folderFd, const char* path, int flags);

}  // namespace platform
