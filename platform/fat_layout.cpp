#include "platform/fat_layout.h"

#include <bit>

#include "platform/little_endian.h"

namespace platform {
namespace {

// The counts of clusters that separate the FAT types.
constexpr std::uint32_t kMaxFat12Clusters = 4084;
constexpr std::uint32_t kMaxFat16Clusters = 65524;
constexpr std::uint32_t kMaxFat32Clusters = 0x0FFFFFF5;

bool PowerOfTwoIn(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high && std::has_single_bit(value);
}

}  // namespace

std::optional<FatLayout> ReadFatLayout(const std::uint8_t* s, std::uint64_t available) {
  if (s[0] != 0xEB && s[0] != 0xE9) return std::nullopt;  // the jump to the boot code
  const std::uint32_t bytesPerSector = Le16(s + 11);
  const std::uint32_t sectorsPerCluster = s[13];
  const std::uint32_t reserved = Le16(s + 14);
  const std::uint32_t fats = s[16];
  const std::uint32_t rootEntries = Le16(s + 17);
  const std::uint32_t media = s[21];
  const std::uint64_t totalSectors = Le16(s + 19) != 0 ? Le16(s + 19) : Le32(s + 32);
  const std::uint32_t fat16Sectors = Le16(s + 22);
  const std::uint64_t fatSectors = fat16Sectors != 0 ? fat16Sectors : Le32(s + 36);
  if (!PowerOfTwoIn(bytesPerSector, 512, 4096) || !PowerOfTwoIn(sectorsPerCluster, 1, 128) ||
      bytesPerSector * sectorsPerCluster > 65536 || reserved == 0 || fats < 1 || fats > 2 ||
      (media != 0xF0 && media < 0xF8) || totalSectors == 0 || fatSectors == 0)
    return std::nullopt;

  const std::uint64_t rootSectors = (std::uint64_t{rootEntries} * 32 + bytesPerSector - 1) / bytesPerSector;
  const std::uint64_t dataSector = reserved + fats * fatSectors + rootSectors;
  if (dataSector >= totalSectors) return std::nullopt;
  const std::uint64_t clusters = (totalSectors - dataSector) / sectorsPerCluster;
  if (clusters == 0 || clusters > kMaxFat32Clusters) return std::nullopt;

  FatLayout layout;
  // A FAT32 parameter block leaves the 16-bit FAT size at 0 (as the kernel
  // tells FAT32 too, which takes the small FAT32 volumes the tools make);
  // otherwise the count of clusters tells FAT12 from FAT16.
  if (fat16Sectors != 0 && clusters > kMaxFat16Clusters) return std::nullopt;
  layout.bits = fat16Sectors == 0 ? 32 : clusters <= kMaxFat12Clusters ? 12 : 16;
  layout.clusterSize = bytesPerSector * sectorsPerCluster;
  layout.clusterCount = static_cast<std::uint32_t>(clusters);
  std::uint32_t activeFat = 0;
  if (layout.bits == 32) {
    const std::uint32_t flags = Le16(s + 40);
    layout.rootCluster = Le32(s + 44);
    if (rootEntries != 0 || fat16Sectors != 0 || Le16(s + 42) != 0 || layout.rootCluster < 2 ||
        layout.rootCluster > layout.LastCluster())
      return std::nullopt;
    // With mirroring off, the FAT in use is the one the flags name.
    if ((flags & 0x80) != 0) activeFat = flags & 0x0F;
    if (activeFat >= fats) return std::nullopt;
  } else if (rootEntries == 0) {
    return std::nullopt;
  }
  layout.fatLength = fatSectors * bytesPerSector;
  layout.fatOffset = (reserved + activeFat * fatSectors) * std::uint64_t{bytesPerSector};
  layout.rootEntries = rootEntries;
  layout.rootOffset = (reserved + fats * fatSectors) * std::uint64_t{bytesPerSector};
  layout.dataOffset = dataSector * bytesPerSector;
  // The FAT must have an entry for every cluster.
  if ((std::uint64_t{clusters} + 2) * layout.bits > layout.fatLength * 8) return std::nullopt;
  if (layout.rootOffset + std::uint64_t{rootEntries} * 32 > available || layout.fatOffset + layout.fatLength > available)
    return std::nullopt;
  return layout;
}

}  // namespace platform
