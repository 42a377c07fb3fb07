#pragma once
// Bytes kept by reference: a piece is a range of a source that reads the
// same bytes for as long as the piece lives (a file's bytes held open, bytes
// kept in memory, one byte repeated). A recording keeps a file's contents
// as a list of them, so that a file copied from a large pack costs no memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;
  // Reads up to count bytes from offset; 0, or the host's reason (errno).
  virtual int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const = 0;
};

struct Piece {
  std::shared_ptr<const ByteSource> source;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

using Pieces = std::vector<Piece>;

}  // namespace platform
