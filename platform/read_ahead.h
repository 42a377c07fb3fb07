#pragma once
// The bytes of a file open for reading, read from its drive in large blocks
// ahead of the reads that ask for them. A run reads its script and its pack
// 128 bytes at a time, and the pack's small files a few KiB at a time: each
// of those reads would be a host call of its own. What is held here is what
// the file holds: the run never changes the bytes of a file open for reading
// but by appending to it, and an append gives the held bytes back first
// (Drop).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/drive.h"

namespace platform {

class ReadAhead {
 public:
  // What one read of the drive asks for: enough for many small files and
  // many reads of the script, little memory.
  static constexpr std::size_t kBlock = std::size_t{128} << 10;

  // Up to capacity of the file's next bytes: the held ones (fewer than
  // capacity when fewer are held), else the drive's next block read first,
  // or read straight into the buffer when it is that large. got is 0 at the
  // end of the file.
  Reason Read(Drive& drive, int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got);
  // The next bytes held, at most count of them.
  std::span<const std::uint8_t> Held(std::uint64_t count) const;
  // A copy took count of the file's next bytes: the held ones first, the
  // rest from the drive's own position.
  void Took(std::uint64_t count);
  // Gives the held bytes back: the drive's position moves back to where the
  // reads stand, so that it reads the file as it is from there.
  Reason Drop(Drive& drive, int file);

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;  // kBlock, made at the first read that needs it
  std::size_t at_ = 0;                     // the next byte held
  std::size_t filled_ = 0;                 // the end of the bytes held
  std::uint64_t position_ = 0;             // where the reads stand in the file
};

}  // namespace platform
