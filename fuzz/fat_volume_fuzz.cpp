// libFuzzer target: FAT images (bare volumes and disks with a partition
// table) made from the input, walked whole with the properties of
// fuzz/volume_walk_check.h: every name listed, looked up and read.

#include <cstdint>

#include "fuzz/volume_walk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs that are no FAT volume belong to the archive target.
  return vlfuzz::FuzzVolumeInput(data, size, true);
}
