#pragma once
// The flush of a long run of small files, started while the run goes on.
// Thousands of small files leave their data in the page cache, and the
// flush at the end of the transfer would write it all while the run waits.
// Once enough has gathered on a file system, a thread of the host folders
// asks the kernel to write it out, and the run goes on making files
// meanwhile. Durability stays with the flush at the end: this only gets the
// disk going early. The flush goes through the descriptor that the flush at
// the end uses too (written_file_systems.h), and a failure it finds is kept
// and reported by Finish, since the kernel tells a write-back failure to
// each descriptor only once.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WriteBehind {
 public:
  // Past this many bytes gathered on a file system its flush starts: large
  // enough that each flush's journal commit is worth its cost, small enough
  // that the flush at the end finds little left.
  static constexpr std::uint64_t kStartAfter = std::uint64_t{16} << 20;
  // What making a file or a folder counts, whatever its size: its inode and
  // its folder's entry are written out too.
  static constexpr std::uint64_t kPerName = 4096;

  WriteBehind() = default;
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Bytes written to a file system (written_file_systems.h) whose
  // write-back nothing has started yet; fd: the descriptor it is flushed
  // through (borrowed, open until Finish has returned; -1: none, and no
  // flush in the background). While a flush is asked for or under way, a
  // later call asks again.
  void Wrote(int fileSystem, int fd, std::uint64_t bytes) {
    const auto index = static_cast<std::size_t>(fileSystem);
    if (index >= gathered_.size()) gathered_.resize(index + 1);
    std::uint64_t& gathered = gathered_[index];
    gathered += bytes;
    if (gathered >= kStartAfter && !asked_.load(std::memory_order_acquire)) Ask(gathered, fd);
  }

  // Waits for the flush asked for or under way and ends the thread; the
  // host's errno of the first flush that failed since the last call, or 0.
  // A later Wrote starts a new thread.
  int Finish();

 private:
  void Ask(std::uint64_t& gathered, int fd);
  void Serve();

  std::vector<std::uint64_t> gathered_;  // by file system
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  // Set by the run's thread when it asks for a flush, cleared by the
  // flushing thread when that flush is done: the one test on the way of
  // every write, taken without the lock.
  std::atomic<bool> asked_{false};
  int next_ = -1;  // the descriptor the thread flushes next; -1: none asked
  bool quit_ = false;
  int failure_ = 0;
};

}  // namespace platform
