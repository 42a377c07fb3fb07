/*
 * Finds folders and files in a FAT volume inside an image, reading through a window set at the
 * volume's start. Opening takes the layout from the boot sector, then tests the root folder.
 * Listing turns a folder's node into its first cluster, walks the records there and hands out a
 * node for each entry; such a node later leads back to the same record, to enter a folder or open
 * a file. Failures travel as errno values, EBADMSG standing for damaged structures and for nodes
 * that fit no record. Record lookups share the last cluster chain followed, so they change the
 * object.
 */
#include "platform/fat_volume.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <vector>

#include "platform/dos_path.h"
#include "platform/fat_entries.h"
#include "platform/image_runs_file.h"

namespace platform {
namespace {

constexpr unsigned kIndexBits = 16;  // a folder holds at most 65536 entries

// Entry 3 of the folder at cluster 5 gives 5 * 65536 + 3 = 327683; ReadRecord splits it again with
// the same shift.
VolumeNode NodeOf(std::uint32_t folderCluster, std::uint32_t index) {
  return (VolumeNode{folderCluster} << kIndexBits) | index;
}

}  // namespace

std::optional<FatLayout> FatVolume::LayoutAt(const ImageFile& image, std::uint64_t base, std::uint64_t length) {
  const ImageWindow window(image, base, length);
  std::uint8_t sector[kBootSectorBytes];
  if (window.ReadAt(0, sector, sizeof sector) != 0) return std::nullopt;
  return ReadFatLayout(sector, window.Length());
}

std::unique_ptr<FatVolume> FatVolume::Open(ImageFile image, std::uint64_t base, std::uint64_t length) {
  const auto layout = LayoutAt(image, base, length);
  if (!layout) return nullptr;
  const ImageWindow window(image, base, length);
  // The constructor is private, out of reach of make_unique, hence the plain new.
  std::unique_ptr<FatVolume> volume(new FatVolume(std::move(image), window, *layout));
  std::uint32_t root = 0;
  // On FAT32 this follows the root's chain, so a broken one fails here; for a FAT12 or FAT16 root
  // nothing is read.
  if (volume->FolderCluster(kRoot, root) != 0) return nullptr;
  return volume;
}

std::string FatVolume::Kind() const { return "FAT" + std::to_string(layout_.bits) + " volume"; }

// Returns 0 both at the folder's end and when take stops the walk; only failed reads or a bad
// chain give an error. The record pointer holds only during the call, as the buffer is reused for
// the next cluster.
int FatVolume::ForEachRecord(std::uint32_t cluster,
                             const std::function<bool(const std::uint8_t*, std::uint32_t)>& take) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t index = 0;
  const auto takeAll = [&](std::size_t count) {
    for (std::size_t at = 0; at + kFatEntryBytes <= count; at += kFatEntryBytes) {
      // The number runs on across clusters: with 4096-byte clusters the second one starts at
      // record 128, as ReadRecord counts too.
      if (!take(bytes.data() + at, index++)) return false;
    }
    return true;
  };
  if (cluster == 0) {  // the fixed root folder of FAT12 and FAT16
    bytes.resize(std::size_t{layout_.rootEntries} * kFatEntryBytes);
    if (const int error = window_.ReadAt(layout_.rootOffset, bytes.data(), bytes.size())) return error;
    takeAll(bytes.size());
    return 0;
  }
  std::vector<std::uint32_t> clusters;
  if (const int error = table_.FolderClusters(cluster, clusters)) return error;
  bytes.resize(layout_.clusterSize);
  for (const std::uint32_t each : clusters) {
    if (const int error = window_.ReadAt(layout_.ClusterOffset(each), bytes.data(), bytes.size())) return error;
    if (!takeAll(bytes.size())) break;
  }
  return 0;
}

int FatVolume::ReadRecord(VolumeNode node, std::uint8_t* record) {
  const auto folder = static_cast<std::uint32_t>(node >> kIndexBits);
  const auto index = static_cast<std::uint32_t>(node & ((1U << kIndexBits) - 1));
  // The shifted node is compared at full width, before the cut to 32 bits could hide high bits.
  if (node == kRoot || (node >> kIndexBits) > layout_.LastCluster()) return EBADMSG;
  if (folder == 0 && layout_.bits != 32) {
    if (index >= layout_.rootEntries) return EBADMSG;
    return window_.ReadAt(layout_.rootOffset + std::uint64_t{index} * kFatEntryBytes, record, kFatEntryBytes);
  }
  // The files of one folder are opened one after the other: its chain is
  // followed once for them all.
  const std::uint32_t first = folder == 0 ? layout_.rootCluster : folder;
  if (lastChainOf_ != first) {
    // Cleared first, so that a failed walk does not leave a partly filled chain marked as this
    // folder's.
    lastChainOf_ = 0;
    if (const int error = table_.FolderClusters(first, lastChain_)) return error;
    lastChainOf_ = first;
  }
  const auto& clusters = lastChain_;
  // With 2048-byte clusters, entry 130 is at byte 4160: the chain's third cluster (4160 / 2048 =
  // 2), 64 bytes in.
  const std::uint64_t at = std::uint64_t{index} * kFatEntryBytes;
  if (at / layout_.clusterSize >= clusters.size()) return EBADMSG;
  return window_.ReadAt(layout_.ClusterOffset(clusters[at / layout_.clusterSize]) + at % layout_.clusterSize, record,
                        kFatEntryBytes);
}

int FatVolume::FolderCluster(VolumeNode folder, std::uint32_t& cluster) {
  const bool fat32 = layout_.bits == 32;
  if (folder == kRoot) {
    cluster = fat32 ? layout_.rootCluster : 0;
    if (!fat32) return 0;
    std::vector<std::uint32_t> clusters;
    // Only the answer counts: the chain must be sound, and the list is dropped.
    return table_.FolderClusters(cluster, clusters);
  }
  std::uint8_t record[kFatEntryBytes];
  if (const int error = ReadRecord(folder, record)) return error;
  FatEntryReader reader;
  FatEntry entry;
  if (reader.Read(record, fat32, entry) != FatEntryReader::Step::kEntry) return EBADMSG;
  if (!entry.folder) return ENOTDIR;
  cluster = entry.firstCluster;
  // Must come before the cluster is used as an offset or a chain start. No entry may lead to the
  // FAT32 root, which is reached by kRoot alone.
  if (!table_.InRange(cluster) || (fat32 && cluster == layout_.rootCluster)) return EBADMSG;
  // A folder begins with "." and "..", and its ".." names the folder it was
  // reached from (0 for the root, which FAT32 may also give by its cluster).
  std::uint8_t dots[2 * kFatEntryBytes];
  std::vector<std::uint32_t> clusters;
  if (const int error = table_.FolderClusters(cluster, clusters)) return error;
  if (const int error = window_.ReadAt(layout_.ClusterOffset(cluster), dots, sizeof dots)) return error;
  const std::uint8_t* dotDot = dots + kFatEntryBytes;
  const auto parent = static_cast<std::uint32_t>(folder >> kIndexBits);
  const std::uint32_t named = FatEntryReader::FirstCluster(dotDot, fat32);
  // The second character tells "." from "..". A folder listed in cluster 9 must name 9 in its
  // ".."; one listed in a FAT32 root at cluster 2 may name 0 or 2.
  if (!FatEntryReader::IsDotEntry(dots) || dots[1] != ' ' || !FatEntryReader::IsDotEntry(dotDot) || dotDot[1] != '.' ||
      (named != parent && !(parent == 0 && fat32 && named == layout_.rootCluster)))
    return EBADMSG;
  return 0;
}

// Short names are visited while the folder is read, long names only after all the short ones are
// known. A read error can therefore come after some entries were already visited.
int FatVolume::List(VolumeNode folder, const std::function<bool(const VolumeEntry&)>& visit) {
  std::uint32_t cluster = 0;
  if (const int error = FolderCluster(folder, cluster)) return error;
  // The node's key for the root is 0 whatever its cluster.
  const std::uint32_t key = folder == kRoot ? 0 : cluster;
  const bool fat32 = layout_.bits == 32;
  // One reader serves the whole folder, because the parts of a long name lie in records before
  // their short entry.
  FatEntryReader reader;
  FatEntry entry;
  std::unordered_set<std::string> shortUpper;
  std::vector<VolumeEntry> longNames;
  bool going = true;
  const int error = ForEachRecord(cluster, [&](const std::uint8_t* record, std::uint32_t index) {
    const auto step = reader.Read(record, fat32, entry);
    // Leaves going true: the folder's end stops the reading but not the long names below.
    if (step == FatEntryReader::Step::kEnd) return false;
    if (step == FatEntryReader::Step::kPassed) return true;
    VolumeEntry found{entry.shortName, entry.folder ? VolumeKind::kFolder : VolumeKind::kFile, entry.size,
                      NodeOf(key, index)};
    shortUpper.insert(DosUpper(found.name));
    if (entry.longName) longNames.push_back({*entry.longName, found.kind, found.size, found.node});
    going = visit(found);
    return going;
  });
  if (error != 0) return error;
  // A long name serves only a name that no short name of the folder answers.
  for (const VolumeEntry& named : longNames) {
    if (!going) break;
    // "Program Files" beside the short name PROGRA~1 is visited as a second entry with the same
    // node; "Setup.exe" beside SETUP.EXE is left out.
    if (shortUpper.count(DosUpper(named.name)) == 0) going = visit(named);
  }
  return 0;
}

int FatVolume::Open(VolumeNode file, std::unique_ptr<VolumeFile>& out) {
  if (file == kRoot) return EISDIR;
  std::uint8_t record[kFatEntryBytes];
  if (const int error = ReadRecord(file, record)) return error;
  FatEntryReader reader;
  FatEntry entry;
  if (reader.Read(record, layout_.bits == 32, entry) != FatEntryReader::Step::kEntry) return EBADMSG;
  if (entry.folder) return EISDIR;
  std::vector<VolumeExtent> runs;
  // A broken chain does not fail the open: the error goes to the file object together with the
  // runs found, and the call still returns 0.
  const int error = table_.FileRuns(entry.firstCluster, entry.size, runs);
  out = std::make_unique<ImageRunsFile>(image_, std::move(runs), entry.size, error);
  return 0;
}

}  // namespace platform
