#pragma once
// Where the files of an ISO 9660 image keep their bytes, read from the
// directory records of its primary volume descriptor: for each file's path
// (the names as recorded, the version ";1" and a trailing "." removed, "/"
// between them) the extents of the image that hold it, in order. The walk
// is bounded: each folder is read once, folders nest at most so deep, and
// no more than so many bytes of folders are read. A file whose bytes are
// interleaved or lie past the image's end has no extents.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

struct IsoFileExtents {
  std::uint64_t size = 0;
  std::vector<VolumeExtent> extents;  // empty: not stored as a plain run
};

std::unordered_map<std::string, IsoFileExtents> ReadIsoExtents(const ImageFile& image);

}  // namespace platform
