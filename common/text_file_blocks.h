#pragma once
// The block sizes behind TextFile.

#include <cstddef>

namespace text_file_blocks {
// The buffer the installer's files have always had: reads come in blocks of
// this size, and a write reaches the disk one whole block at a time.
inline constexpr std::size_t kRecord = 128;
// The write buffer of a disk file: a whole number of records, so that what
// is written early is never more than the small buffer would have written.
inline constexpr std::size_t kWriteBuffer = 512 * kRecord;
}  // namespace text_file_blocks
