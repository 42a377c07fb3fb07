// libFuzzer target: archives and ISO 9660 images made from the input, read
// through the archive library and walked whole with the properties of
// fuzz/volume_walk_check.h: every name listed, looked up and read, twice.

#include <cstdint>

#include "fuzz/volume_walk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // FAT volumes belong to the FAT target.
  return vlfuzz::FuzzVolumeInput(data, size, false);
}
