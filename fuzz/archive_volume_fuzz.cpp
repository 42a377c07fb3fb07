// libFuzzer target: archives and ISO 9660 images made from the input, read
// through the archive library and walked whole with the properties of
// fuzz/volume_walk_check.h: every name listed, looked up and read, twice.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/volume_walk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string kind;
  const std::string fault = vlfuzz::CheckVolumeWalk(data, size, &kind);
  if (!fault.empty()) {
    std::fprintf(stderr, "volume walk: %s (%s)\n", fault.c_str(), kind.c_str());
    std::abort();
  }
  // Inputs that are FAT volumes belong to the FAT target.
  return kind.rfind("FAT", 0) == 0 ? -1 : 0;
}
