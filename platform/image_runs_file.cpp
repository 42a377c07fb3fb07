/*
 * Maps a file's offsets to places in the image through its sorted runs. Read asks ExtentAt for one
 * piece after another, so both stop at the same errors and the same end.
 */
#include "platform/image_runs_file.h"

#include <algorithm>

namespace platform {

int ImageRunsFile::ExtentAt(std::uint64_t offset, VolumeExtent& out) const {
  if (error_ != 0) return error_;
  out = {offset, 0, 0};
  if (offset >= size_ || runs_.empty()) return 0;
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                      [](std::uint64_t at, const VolumeExtent& run) { return at < run.fileOffset; });
  // The run before the first one that starts past offset. With runs of 512 bytes at 0 and 512,
  // offset 700 gives the second: into is 188 and 324 bytes remain.
  const VolumeExtent& run = *std::prev(after);
  const std::uint64_t into = offset - run.fileOffset;
  if (into >= run.length) return 0;
  out.length = std::min(run.length - into, size_ - offset);
  out.imageOffset = run.imageOffset + into;
  return 0;
}

int ImageRunsFile::Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  while (got < capacity) {
    VolumeExtent piece;
    if (const int error = ExtentAt(offset + got, piece)) return error;
    // An empty extent ends the read without an error, with got short of capacity.
    if (piece.length == 0) break;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.length, capacity - got));
    if (const int error = image_.ReadAt(piece.imageOffset, buffer + got, length)) return error;
    got += length;
  }
  return 0;
}

}  // namespace platform
