#pragma once
// The flush of a long run of small files, started while the run goes on.
// Thousands of small files leave their data in the page cache, and the
// flush at the end of the transfer would write it all while the run waits.
// Once enough has gathered on a drive, a thread of the host folders asks the
// kernel to write that drive's file system out, and the run goes on making
// files meanwhile. Durability stays with the flush at the end: this only
// gets the disk going early. A failure found by such a flush is kept and
// reported by Finish, since the kernel tells a write-back failure only once.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/dos_limits.h"

namespace platform {

class WriteBehind {
 public:
  // Past this many bytes gathered on a drive its flush starts: large enough
  // that each flush's journal commit is worth its cost, small enough that
  // the flush at the end finds little left.
  static constexpr std::uint64_t kStartAfter = std::uint64_t{16} << 20;
  // What making a file or a folder counts, whatever its size: its inode and
  // its folder's entry are written out too.
  static constexpr std::uint64_t kPerName = 4096;

  WriteBehind() = default;
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Bytes written below a drive's folder whose write-back nothing has
  // started yet; root: a descriptor of the folder (borrowed, may be O_PATH).
  // While a flush is asked for or under way, a later call asks again.
  void Wrote(int drive, int root, std::uint64_t bytes) {
    std::uint64_t& gathered = gathered_[static_cast<std::size_t>(drive)];
    gathered += bytes;
    if (gathered >= kStartAfter && !asked_.load(std::memory_order_acquire)) Ask(gathered, root);
  }

  // Waits for the flush asked for or under way and ends the thread; the host's errno of the
  // first flush that failed since the last call, or 0. A later Wrote starts
  // a new thread.
  int Finish();

 private:
  void Ask(std::uint64_t& gathered, int root);
  void Serve();

  std::array<std::uint64_t, kDriveCount> gathered_{};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  // Set by the run's thread when it asks for a flush, cleared by the
  // flushing thread when that flush is done: the one test on the way of
  // every write, taken without the lock.
  std::atomic<bool> asked_{false};
  int next_ = -1;  // the descriptor the thread flushes next (it closes it); -1: none asked
  bool quit_ = false;
  int failure_ = 0;
};

}  // namespace platform
