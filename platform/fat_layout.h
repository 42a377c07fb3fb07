#pragma once
// Where a FAT volume keeps its parts, read from its boot sector's BIOS
// parameter block, and the tests that tell a boot sector from other bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

struct FatLayout {
  int bits = 12;  // 12, 16 or 32: the width of a FAT entry
  std::uint32_t clusterSize = 0;
  std::uint32_t clusterCount = 0;  // clusters 2 to clusterCount + 1
  std::uint64_t fatOffset = 0;     // the FAT in use, from the volume's start
  std::uint64_t fatLength = 0;
  std::uint64_t rootOffset = 0;  // FAT12/16: the fixed root folder
  std::uint32_t rootEntries = 0;
  std::uint32_t rootCluster = 0;  // FAT32: the root folder's first cluster
  std::uint64_t dataOffset = 0;   // cluster 2

  std::uint32_t LastCluster() const { return clusterCount + 1; }
  std::uint64_t ClusterOffset(std::uint32_t cluster) const {
    return dataOffset + std::uint64_t{cluster - 2} * clusterSize;
  }
};

// The size of the part of a boot sector the layout is read from.
inline constexpr std::size_t kBootSectorBytes = 512;

// The layout of a boot sector whose parameters are sane (sizes that are
// powers of two, regions in order, the FAT big enough for the clusters, the
// FAT type that the count of clusters makes); nothing otherwise. available:
// how many bytes of the volume the image holds: the FAT and a fixed root
// folder must lie within them.
std::optional<FatLayout> ReadFatLayout(const std::uint8_t* sector, std::uint64_t available);

}  // namespace platform
