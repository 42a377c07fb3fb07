#include "vlpack/pack_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "vlpack/fault_hook.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::uint64_t kMostBytes = std::numeric_limits<std::int32_t>::max();

std::string Changed(const TreeEntry& file) {
  return QuotedHost(file.hostPath.string()) + ": is no longer the regular file of " + std::to_string(file.size) +
         " bytes that the build found; build again";
}

// The file as the scan found it, opened without a second look: never
// through a link swapped in since (a file outside the tree), never
// blocking on a FIFO, and still a regular file of the size found.
int OpenScanned(const TreeEntry& file, std::string& error) {
  const int in = ::open(file.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) {
    error = errno == ELOOP ? Changed(file)
                           : QuotedHost(file.hostPath.string()) + ": cannot be read: " + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) != file.size) {
    error = Changed(file);
    ::close(in);
    return -1;
  }
  return in;
}

// One source file's bytes onto the pack; false with the error.
bool CopyFile(const TreeEntry& file, int pack, const std::string& shownPack, std::vector<char>& buffer,
              std::uint64_t& total, std::string& error) {
  const int in = OpenScanned(file, error);
  if (in < 0) return false;
  const std::uint64_t start = total;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = QuotedHost(file.hostPath.string()) + ": cannot be read: " + std::strerror(errno);
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > kMostBytes) {
      error = "the files hold more than 2147483647 bytes, more than the installer can count";
      break;
    }
    int reason = 0;
    if (!WriteAll(pack, std::string_view(buffer.data(), static_cast<std::size_t>(got)), reason)) {
      error = "the pack " + shownPack + " cannot be written: " + std::strerror(reason);
      break;
    }
    InjectedFault("writing");
  }
  ::close(in);
  // Grown or cut while it was read: not the file whose size the script gives.
  if (error.empty() && total - start != file.size) error = Changed(file);
  return error.empty();
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, int& reason) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      reason = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool FlushAndClose(int& fd, int& reason) {
  bool flushed = ::fsync(fd) == 0;
  if (!flushed) reason = errno;
  if (::close(fd) != 0 && flushed) {
    reason = errno;
    flushed = false;
  }
  fd = -1;
  return flushed;
}

bool StreamPack(const std::vector<TreeEntry>& files, int pack, const std::string& shownPack,
                std::vector<std::int32_t>& sizes, std::string& error) {
  std::vector<char> buffer(kBlock);
  std::uint64_t total = 0;
  for (const TreeEntry& file : files) {
    const std::uint64_t before = total;
    if (!CopyFile(file, pack, shownPack, buffer, total, error)) return false;
    sizes.push_back(static_cast<std::int32_t>(total - before));
  }
  return true;
}

}  // namespace vlpack
