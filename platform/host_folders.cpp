// The host folders of a run: opened at the start, their descriptors kept
// while files are open, the file systems written to, and their flush.

#include "platform/host_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/confined_open.h"
#include "platform/cp437.h"
#include "platform/drive_letters.h"
#include "platform/quoted.h"

namespace platform {
namespace {

// VLINSTAL_RESOLVE=walk: every name by the descriptor walk, as where the
// kernel lacks the confined lookup (for testing that way, and as a way out
// should a host's confined lookup misbehave).
bool WalkForced() {
  const char* setting = std::getenv("VLINSTAL_RESOLVE");
  return setting != nullptr && std::string_view(setting) == "walk";
}

}  // namespace

bool HostHoldsName(std::string_view dosName) { return Cp437ToUtf8(dosName).size() <= NAME_MAX; }

Reason WriteAllTo(int fd, std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                  std::size_t& written) {
  written = 0;
  const std::size_t count = first.size() + second.size();
  while (written < count) {
    const std::size_t fromFirst = std::min(written, first.size());
    std::array<iovec, 2> parts{};
    int used = 0;
    for (const std::span<const std::uint8_t> part : {first.subspan(fromFirst), second.subspan(written - fromFirst)})
      if (!part.empty()) parts[static_cast<std::size_t>(used++)] = iovec{const_cast<std::uint8_t*>(part.data()), part.size()};
    const ssize_t done = used == 1 ? write(fd, parts[0].iov_base, parts[0].iov_len) : writev(fd, parts.data(), used);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return ENOSPC;
    written += static_cast<std::size_t>(done);
  }
  return 0;
}

HostFileBytes::~HostFileBytes() { close(fd_); }

Reason ReadAtOffset(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t done = pread(fd, buffer, count, static_cast<off_t>(offset));
    if (done >= 0) {
      got = static_cast<std::size_t>(done);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int HostFileBytes::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const {
  return ReadAtOffset(fd_, offset, buffer, count, got);
}

std::shared_ptr<HostFolders> HostFolders::Open(const DriveTable& table, std::string& error) {
  auto host = std::make_shared<HostFolders>();
  host->drives = table;
  int first = -1;
  for (std::size_t drive = 0; drive < static_cast<std::size_t>(kDriveCount); ++drive) {
    const std::string& folder = table.folders[drive];
    if (folder.empty()) continue;
    host->roots[drive] = UniqueFd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!host->roots[drive].Valid() || fstat(host->roots[drive].Get(), &info) != 0) {
      error = "drive " + std::string(1, LetterOfDrive(static_cast<int>(drive))) + ": folder " + Quoted(folder) +
              " cannot be opened (" + std::strerror(errno) + ")";
      return nullptr;
    }
    host->rootDevices[drive] = info.st_dev;
    if (first < 0) first = static_cast<int>(drive);
  }
  host->kernelLookup =
      !WalkForced() && first >= 0 && ConfinedLookupOffered(host->roots[static_cast<std::size_t>(first)].Get());
  return host;
}

HostFolders::~HostFolders() {
  for (std::size_t fd = 0; fd < files.size(); ++fd)
    if (files[fd].open && !files[fd].shared) close(static_cast<int>(fd));
}

int HostFolders::Made(Resolved& where, NameCache::Kind kind, int own) {
  if (NameCache::Folder* table = TableOf(where)) names.Added(*table, where.leafKey, where.Leaf(), kind);
  const int fileSystem = FileSystemAt(where, own, kind == NameCache::Kind::kFolder);
  fileSystems.Changed(fileSystem);
  Wrote(fileSystem, WriteBehind::kPerName);
  return fileSystem;
}

namespace {

// A descriptor of its own on an open file's file system: the same open
// file, so that it has been open since the file was.
UniqueFd SameOpenFile(int fd) { return UniqueFd(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

}  // namespace

dev_t HostFolders::DeviceOfFolder(int folder, dev_t otherwise) {
  struct stat info {};
  return fstat(folder, &info) == 0 ? info.st_dev : otherwise;
}

int HostFolders::KeepFileSystem(dev_t device, Resolved& where, int own, bool nameItself) {
  UniqueFd fd = SameOpenFile(own);
  if (!fd.Valid() && nameItself) fd = UniqueFd(OpenName(where, O_RDONLY | O_NONBLOCK));
  if (!fd.Valid()) {
    const int folder = FolderOf(where);
    if (folder >= 0) fd = UniqueFd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  const Reason failure = fd.Valid() ? 0 : errno;
  return fileSystems.Keep(device, std::move(fd), failure);
}

int HostFolders::FileSystemOfFile(dev_t device, int fd) {
  if (const int kept = fileSystems.Kept(device); kept >= 0) return kept;
  UniqueFd own = SameOpenFile(fd);
  const Reason failure = own.Valid() ? 0 : errno;
  return fileSystems.Keep(device, std::move(own), failure);
}

void HostFolders::Track(int fd, int fileSystem) {
  const auto index = static_cast<std::size_t>(fd);
  if (index >= files.size()) files.resize(index + 1);
  files[index] = OpenFile{true, fileSystem, false, nullptr};
}

Reason HostFolders::Untrack(int fd) {
  const auto index = static_cast<std::size_t>(fd);
  if (fd < 0 || index >= files.size() || !files[index].open) return EBADF;
  OpenFile& file = files[index];
  file.open = false;
  // The lock goes with this descriptor, even where the same open file is
  // kept for its file system's flush.
  if (file.locked) flock(fd, LOCK_UN);
  if (file.shared) {
    file.shared.reset();
    return 0;
  }
  // The descriptor is gone after close even when it reports EINTR: never retried.
  return close(fd) != 0 && errno != EINTR ? errno : 0;
}

Reason HostFolders::Flush() {
  // A failure that a flush in the background met is this flush's too.
  const Reason behind = writeBehind.Finish();
  const Reason flushed = fileSystems.Flush();
  return behind != 0 ? behind : flushed;
}

}  // namespace platform
