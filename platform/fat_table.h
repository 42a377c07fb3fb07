#pragma once
// The file allocation table of a FAT volume, read through a few cached
// blocks, and the cluster chains it holds, followed only as far as they
// are sound: every cluster in range, each once, ending in the end mark.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/fat_layout.h"
#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

class FatTable {
 public:
  // A folder holds at most this many entries of 32 bytes (2 MiB).
  static constexpr std::uint32_t kMaxFolderEntries = 65536;

  FatTable(const ImageWindow& window, const FatLayout& layout) : window_(window), layout_(layout) {}

  bool InRange(std::uint32_t cluster) const { return cluster >= 2 && cluster <= layout_.LastCluster(); }

  // The clusters of a file of size bytes from its first cluster, as runs of
  // the image (offsets of the image file): exactly the clusters the size
  // needs, the last one's entry the end mark, every byte inside the window.
  // EBADMSG otherwise.
  int FileRuns(std::uint32_t first, std::uint64_t size, std::vector<VolumeExtent>& out);
  // The clusters of a folder, up to the end mark: EBADMSG when the chain
  // leaves the range, leaves the window or grows past the largest folder
  // (so a loop ends too).
  int FolderClusters(std::uint32_t first, std::vector<std::uint32_t>& out);

 private:
  int Next(std::uint32_t cluster, std::uint32_t& next);
  bool IsEnd(std::uint32_t value) const;
  int FatBytes(std::uint64_t offset, std::uint8_t* out, std::size_t count);

  static constexpr std::size_t kBlockBytes = 16384;
  static constexpr std::size_t kBlocks = 4;
  struct Block {
    std::uint64_t offset = ~std::uint64_t{0};
    std::array<std::uint8_t, kBlockBytes> bytes{};
  };
  // The cached block of the table that starts at start, read when missing.
  int BlockAt(std::uint64_t start, const Block*& out);
  ImageWindow window_;
  FatLayout layout_;
  std::vector<Block> blocks_;
  std::size_t nextVictim_ = 0;
  std::size_t last_ = 0;  // the block used last
};

}  // namespace platform
