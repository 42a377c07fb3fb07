// The copies the installer is measured against: the files of a package
// written out of its pack, one syncfs at the end. Each reads the same
// install script, so it makes the same folders and files, but it does
// nothing else: no name lookups, no screen.
//
//   plaincopy PACKAGE_DIR TARGET_DIR
//       1 MiB read/write. What a copy costs that does nothing else.
//   plaincopy --same-technique PACKAGE_DIR TARGET_DIR
//       The same, with the installer's two ways of getting the disk going
//       early: the write-back of each 1 MiB span of a file of 256 KiB or
//       more is started as soon as it is written
//       (sync_file_range(SYNC_FILE_RANGE_WRITE)), and a thread calls syncfs
//       each time 16 MiB of small files' bytes and of names made (4 KiB for
//       each file or folder, as the installer counts) have gathered. What
//       the installer's design can reach at best.
//   plaincopy --kernel-copy PACKAGE_DIR TARGET_DIR
//       Each file moved by the kernel's file-to-file copy (copy_file_range)
//       from its offset in the pack.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// The installer's marks: files this large get the per-block hint, the rest
// are left to the flush in the background, which starts once this much has
// gathered; each name made counts as much as a page.
constexpr long long kHinted = 256 << 10;
constexpr std::uint64_t kFlushAfter = std::uint64_t{16} << 20;
constexpr std::uint64_t kPerName = 4096;

enum class Mode { kPlain, kSameTechnique, kKernelCopy };

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "plaincopy: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// The flush of small files in the background: the run's thread counts what
// it wrote; past the mark, and when no flush is under way, the flushing
// thread is asked for a syncfs while the copy goes on. A failure it met is
// reported at the end.
class Flusher {
 public:
  explicit Flusher(int folder) : folder_(folder) {}
  Flusher(const Flusher&) = delete;
  Flusher& operator=(const Flusher&) = delete;

  void Wrote(std::uint64_t bytes) {
    gathered_ += bytes;
    if (gathered_ < kFlushAfter || busy_.load(std::memory_order_acquire)) return;
    gathered_ = 0;
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    const std::lock_guard<std::mutex> lock(mutex_);
    busy_.store(true, std::memory_order_relaxed);
    asked_ = true;
    wake_.notify_one();
  }

  // Waits for the flush under way; the host's errno of the first flush
  // that failed, or 0.
  int Finish() {
    if (thread_.joinable()) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_.notify_one();
      }
      thread_.join();
    }
    return failure_;
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || asked_; });
      if (!asked_) return;
      asked_ = false;
      lock.unlock();
      const int failure = syncfs(folder_) == 0 ? 0 : errno;
      lock.lock();
      if (failure_ == 0) failure_ = failure;
      busy_.store(false, std::memory_order_release);
    }
  }

  const int folder_;
  std::uint64_t gathered_ = 0;
  std::atomic<bool> busy_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false;
  bool quit_ = false;
  int failure_ = 0;
  std::thread thread_;
};

// The script's lines end in CR LF; names use backslashes.
bool NextLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

long long Size(const std::string& text) {
  long long size = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, size);
  if (error != std::errc() || stop != end || size < 0) {
    errno = EINVAL;
    Fail("a size of " + text);
  }
  return size;
}

std::string HostName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

void WriteAll(int fd, const char* bytes, std::size_t count, const std::string& name) {
  while (count > 0) {
    const ssize_t done = write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(name);
    bytes += done;
    count -= static_cast<std::size_t>(done);
  }
}

void CopyThroughBuffer(int pack, int fd, const std::string& name, long long size, std::vector<char>& buffer,
                       bool hinted) {
  off_t written = 0;
  while (size > 0) {
    const auto want = static_cast<std::size_t>(std::min<long long>(size, static_cast<long long>(buffer.size())));
    const ssize_t got = read(pack, buffer.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Fail("pack");
    WriteAll(fd, buffer.data(), static_cast<std::size_t>(got), name);
    if (hinted) sync_file_range(fd, written, got, SYNC_FILE_RANGE_WRITE);
    written += got;
    size -= got;
  }
}

void CopyInKernel(int pack, off_t& offset, int fd, const std::string& name, long long size) {
  while (size > 0) {
    const ssize_t done = copy_file_range(pack, &offset, fd, nullptr, static_cast<std::size_t>(size), 0);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) Fail(name);
    size -= done;
  }
}

struct Copier {
  Mode mode;
  int pack;
  int folder;
  std::vector<char> buffer;
  off_t packOffset = 0;  // where the next file starts in the pack (the kernel's copy)
  Flusher flusher;

  void MakeFolder(const std::string& name) {
    if (mkdirat(folder, HostName(name).c_str(), 0755) != 0 && errno != EEXIST) Fail(name);
    if (mode == Mode::kSameTechnique) flusher.Wrote(kPerName);
  }

  void CopyFile(const std::string& name, long long size) {
    const int fd = openat(folder, HostName(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail(name);
    const bool hinted = mode == Mode::kSameTechnique && size >= kHinted;
    if (mode == Mode::kKernelCopy) {
      CopyInKernel(pack, packOffset, fd, name, size);
    } else {
      CopyThroughBuffer(pack, fd, name, size, buffer, hinted);
    }
    if (close(fd) != 0) Fail(name);
    // A hinted file's bytes are on their way already; its name is not.
    if (mode == Mode::kSameTechnique) flusher.Wrote(kPerName + (hinted ? 0 : static_cast<std::uint64_t>(size)));
  }
};

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::kPlain;
  if (argc == 4 && std::strcmp(argv[1], "--same-technique") == 0) mode = Mode::kSameTechnique;
  if (argc == 4 && std::strcmp(argv[1], "--kernel-copy") == 0) mode = Mode::kKernelCopy;
  if (argc != 3 && (argc != 4 || mode == Mode::kPlain)) {
    std::fprintf(stderr, "usage: plaincopy [--same-technique | --kernel-copy] PACKAGE_DIR TARGET_DIR\n");
    return 2;
  }
  const std::string package = argv[argc - 2];
  const char* const target = argv[argc - 1];
  std::ifstream script(package + "/vlinstal.log", std::ios::binary);
  if (!script) Fail("vlinstal.log");
  std::string line;
  std::string pakName = "setup.pak";
  while (NextLine(script, line) && line != "[installscript]")
    if (line.rfind("datafile=", 0) == 0) pakName = line.substr(9);
  const int pack = open((package + "/" + pakName).c_str(), O_RDONLY | O_CLOEXEC);
  if (pack < 0) Fail(pakName);
  if (mkdir(target, 0755) != 0 && errno != EEXIST) Fail(target);
  const int folder = open(target, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) Fail(target);

  Copier copier{mode, pack, folder, std::vector<char>(kBlock), 0, Flusher(folder)};
  while (NextLine(script, line) && line != "[installscript end]") {
    std::string name;
    if (!NextLine(script, name)) break;
    if (line == "create dir") {
      copier.MakeFolder(name);
    } else {
      copier.CopyFile(line, Size(name));
    }
  }
  errno = copier.flusher.Finish();
  if (errno != 0) Fail("syncfs in the background");
  if (syncfs(folder) != 0) Fail("syncfs");
  return 0;
}
