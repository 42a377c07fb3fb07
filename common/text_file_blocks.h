#pragma once
// The block sizes behind TextFile.

#include <cstddef>

namespace common {

namespace text_file_blocks {
// The buffer the installer's files have always had: reads come in blocks of
// this size, and a write reaches the disk one whole block at a time.
inline constexpr std::size_t kRecord = 128;
// The write buffer of a disk file: a whole number of records, so that what
// is written early is never more than the small buffer would have written.
inline constexpr std::size_t kWriteBuffer = 512 * kRecord;
// A long copy moves in pieces of this size, and the machine serves its
// picture and its signals between them: small enough to keep within a
// frame's time, large enough for the kernel's copy to keep its speed.
inline constexpr std::size_t kCopyPiece = std::size_t{4} << 20U;
}  // namespace text_file_blocks

}  // namespace common
