/*
 * Follows cluster chains through the file allocation table and checks them on the way. FileRuns
 * and FolderClusters step with Next, which decodes one entry from bytes that FatBytes collects out
 * of the blocks cached by BlockAt. Both walkers check a cluster's range before using it, and
 * report EIO unchanged but other failures of Next as EBADMSG. When they fail, out may hold part of
 * a chain.
 */
#include "platform/fat_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/little_endian.h"

namespace platform {

// The pointer handed out lasts only until the next call, which may grow the vector or overwrite
// the block. Once kBlocks are held, they are replaced in turn.
int FatTable::BlockAt(std::uint64_t start, const Block*& out) {
  // A chain's entries lie mostly in the block of the entry before.
  if (last_ < blocks_.size() && blocks_[last_].offset == start) {
    out = &blocks_[last_];
    return 0;
  }
  auto block = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.offset == start; });
  if (block == blocks_.end()) {
    if (blocks_.size() < kBlocks) {
      block = blocks_.emplace(blocks_.end());
    } else {
      block = blocks_.begin() + static_cast<std::ptrdiff_t>(nextVictim_);
      nextVictim_ = (nextVictim_ + 1) % kBlocks;
    }
    // The table's last block may be short: with 20000 bytes of FAT, the block at 16384 reads 3616.
    const std::uint64_t length = std::min<std::uint64_t>(kBlockBytes, layout_.fatLength - start);
    // Marks the block as holding nothing until the read succeeds; otherwise a failed read could
    // leave changed bytes under the old offset.
    block->offset = ~std::uint64_t{0};
    if (const int error = window_.ReadAt(layout_.fatOffset + start, block->bytes.data(), length)) return error;
    block->offset = start;
  }
  last_ = static_cast<std::size_t>(block - blocks_.begin());
  out = &*block;
  return 0;
}

// An entry may straddle two blocks. For FAT12, cluster 10922 starts at byte 16383, so one byte
// comes from each block.
int FatTable::FatBytes(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count;) {
    const std::uint64_t at = offset + i;
    const std::uint64_t start = at / kBlockBytes * kBlockBytes;
    const Block* block = nullptr;
    if (const int error = BlockAt(start, block)) return error;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count - i, start + kBlockBytes - at));
    std::memcpy(out + i, block->bytes.data() + (at - start), take);
    i += take;
  }
  return 0;
}

int FatTable::Next(std::uint32_t cluster, std::uint32_t& next) {
  std::uint8_t bytes[4] = {};
  if (layout_.bits == 12) {
    // Two 12-bit entries share three bytes: cluster 2 takes the low 12 bits at byte 3, cluster 3
    // the high 12 bits at byte 4.
    if (const int error = FatBytes(cluster + cluster / 2, bytes, 2)) return error;
    const std::uint32_t pair = Le16(bytes);
    next = (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
  } else if (layout_.bits == 16) {
    if (const int error = FatBytes(std::uint64_t{cluster} * 2, bytes, 2)) return error;
    next = Le16(bytes);
  } else {
    if (const int error = FatBytes(std::uint64_t{cluster} * 4, bytes, 4)) return error;
    next = Le32(bytes) & 0x0FFFFFFF;
  }
  return 0;
}

bool FatTable::IsEnd(std::uint32_t value) const {
  const std::uint32_t endMark = layout_.bits == 12 ? 0x0FF8 : layout_.bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
  return value >= endMark;
}

int FatTable::FileRuns(std::uint32_t first, std::uint64_t size, std::vector<VolumeExtent>& out) {
  out.clear();
  // Rounds up: 5000 bytes in clusters of 2048 need 3, the last one holding 904 bytes of the file.
  const std::uint64_t needed = (size + layout_.clusterSize - 1) / layout_.clusterSize;
  if (needed == 0) return first == 0 ? 0 : EBADMSG;
  // A chain that holds exactly the clusters needed and ends in the end mark
  // cannot visit a cluster twice: a repeat would repeat what follows it.
  if (needed > layout_.clusterCount) return EBADMSG;
  std::uint32_t cluster = first;
  for (std::uint64_t index = 0; index < needed; ++index) {
    if (!InRange(cluster)) return EBADMSG;
    const std::uint64_t fileOffset = index * layout_.clusterSize;
    const std::uint64_t length = std::min<std::uint64_t>(layout_.clusterSize, size - fileOffset);
    const std::uint64_t offset = layout_.ClusterOffset(cluster);
    // Only the file's own bytes must lie in the window, so the unused tail of its last cluster may
    // be cut off.
    if (!window_.Holds(offset, length)) return EBADMSG;
    const std::uint64_t imageOffset = window_.Base() + offset;
    // Neighbouring clusters join into one run: clusters 5, 6 and 9 of that file give runs of 4096
    // and 904 bytes.
    if (!out.empty() && out.back().imageOffset + out.back().length == imageOffset) {
      out.back().length += length;
    } else {
      out.push_back({fileOffset, length, imageOffset});
    }
    std::uint32_t next = 0;
    if (const int error = Next(cluster, next)) return error == EIO ? EIO : EBADMSG;
    // Refuses both a chain that ends early and one that goes on past the size.
    if ((index + 1 == needed) != IsEnd(next)) return EBADMSG;
    cluster = next;
  }
  return 0;
}

int FatTable::FolderClusters(std::uint32_t first, std::vector<std::uint32_t>& out) {
  out.clear();
  // With clusters of 2048 bytes this allows 1024 clusters; a folder has no size to check against,
  // so this limit is what stops a loop.
  const std::uint64_t most = std::uint64_t{kMaxFolderEntries} * 32 / layout_.clusterSize;
  for (std::uint32_t cluster = first;;) {
    if (!InRange(cluster) || out.size() >= most) return EBADMSG;
    if (!window_.Holds(layout_.ClusterOffset(cluster), layout_.clusterSize)) return EBADMSG;
    out.push_back(cluster);
    std::uint32_t next = 0;
    if (const int error = Next(cluster, next)) return error == EIO ? EIO : EBADMSG;
    if (IsEnd(next)) return 0;
    cluster = next;
  }
}

}  // namespace platform
