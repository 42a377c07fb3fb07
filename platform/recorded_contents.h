#pragma once
// The bytes of a file a recording keeps: pieces back to back (byte_pieces.h).
// What a write gave is kept in memory, a byte written over and over as that
// byte and a count (the byte 26 of a pack that ended early), and what a copy
// took as a range of its source, so that a file copied from a large pack
// costs no memory and still reads back exactly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/byte_pieces.h"

namespace platform {

// Bytes kept in memory; only ever added to at their end, so that a piece of
// them reads the same for as long as it lives.
class LiteralBytes final : public ByteSource {
 public:
  int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const override;
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class RecordedContents {
 public:
  std::uint64_t Size() const { return size_; }
  // Up to count bytes from offset (fewer, or none, at the end).
  int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const;
  // Writes bytes at offset; a gap past the end holds zeros.
  void Write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
  // Puts pieces of length bytes in all at offset, in place of what was there.
  void Put(std::uint64_t offset, const Pieces& pieces, std::uint64_t length);
  void Truncate(std::uint64_t length);
  // The pieces of the bytes [offset, offset + length), added to out.
  void Slice(std::uint64_t offset, std::uint64_t length, Pieces& out) const;

 private:
  // Adds a piece at the end, joined to the last one where they continue
  // each other.
  void Append(const Piece& piece);

  Pieces pieces_;
  std::uint64_t size_ = 0;
  std::shared_ptr<LiteralBytes> tail_;  // the bytes written last, which a write at the end may add to
};

}  // namespace platform
