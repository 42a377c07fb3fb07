/*
 * Walks the directory tree of an ISO 9660 image and maps each file's path to the byte ranges that
 * hold it. The entry function looks for the primary volume descriptor from sector 16 on, takes the
 * block size and root record from it, and starts a recursive folder walk. One Walk object is
 * shared by all levels: it gathers the files and carries the limits that keep a damaged or looping
 * image from running on. A failed read ends only the step it occurs in, so the result may be
 * partial or empty.
 */
#include "platform/iso_extents.h"

#include <unordered_set>

#include "platform/little_endian.h"

namespace platform {
namespace {

constexpr std::uint64_t kSectorBytes = 2048;
constexpr std::uint64_t kFirstDescriptor = 16;
constexpr int kMaxDescriptors = 64;
constexpr int kMaxDepth = 64;
constexpr std::uint64_t kMaxFolderBytes = std::uint64_t{64} << 20;  // read in all
constexpr std::size_t kRecordBytes = 33;                            // before the name
constexpr std::uint8_t kFolderFlag = 0x02;
constexpr std::uint8_t kMoreExtentsFlag = 0x80;

struct Walk {
  ImageWindow window;
  std::uint64_t blockBytes = kSectorBytes;
  std::uint64_t folderBytesLeft = kMaxFolderBytes;
  std::unordered_set<std::uint64_t> seen;
  std::unordered_map<std::string, IsoFileExtents> files;
  std::unordered_set<std::string> unusable;
  std::string continued;  // the file whose next record carries more of it
};

// A recorded name as the archive library shows it: ";1" and then a
// trailing "." removed.
std::string IsoShownName(std::string name) {
  if (name.size() > 2 && name.compare(name.size() - 2, 2, ";1") == 0) name.resize(name.size() - 2);
  if (name.size() > 1 && name.back() == '.') name.pop_back();
  return name;
}

void TakeFile(Walk& walk, const std::string& path, const std::uint8_t* record) {
  // Byte 1 counts the attribute blocks ahead of the data: block 100 with one such block, at 2048
  // bytes each, starts at 101 * 2048 = 206848.
  const std::uint64_t start = (std::uint64_t{Le32(record + 2)} + record[1]) * walk.blockBytes;
  const std::uint64_t length = Le32(record + 10);
  auto& file = walk.files[path];
  // Unless the previous file record announced more of this path, a repeated name starts afresh, so
  // the last one wins.
  if (walk.continued != path) file = IsoFileExtents{};
  const bool interleaved = record[26] != 0 || record[27] != 0;
  if (interleaved || !walk.window.Holds(start, length)) walk.unusable.insert(path);
  // Records of 1000 and 500 bytes become extents at file offsets 0 and 1000, with size 1500.
  if (length > 0) file.extents.push_back({file.size, length, start});
  file.size += length;
  walk.continued = (record[25] & kMoreExtentsFlag) != 0 ? path : std::string();
}

void WalkFolder(Walk& walk, std::uint64_t block, std::uint64_t length, const std::string& prefix, int depth) {
  // The seen set breaks cycles between folders; the byte budget is shared by the whole walk, not
  // renewed per folder.
  if (depth > kMaxDepth || !walk.seen.insert(block).second || length > walk.folderBytesLeft) return;
  walk.folderBytesLeft -= length;
  std::vector<std::uint8_t> bytes(length);
  if (walk.window.ReadAt(block * walk.blockBytes, bytes.data(), bytes.size()) != 0) return;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t recordLength = bytes[at];
    if (recordLength == 0) {  // the rest of this sector is empty
      // Records do not cross a sector: with 2048-byte blocks, a zero at 2010 moves on to 2048.
      at = (at / walk.blockBytes + 1) * walk.blockBytes;
      continue;
    }
    // Without a sound length the next record cannot be found, so the folder ends here; files
    // already taken stay.
    if (recordLength < kRecordBytes + 1 || at + recordLength > bytes.size()) return;
    const std::uint8_t* record = bytes.data() + at;
    at += recordLength;
    const std::size_t nameLength = record[32];
    if (kRecordBytes + nameLength > recordLength) continue;
    const std::string name(reinterpret_cast<const char*>(record + kRecordBytes), nameLength);
    if (nameLength == 1 && (name[0] == '\0' || name[0] == '\1')) continue;  // "." and ".."
    if ((record[25] & kFolderFlag) != 0) {
      WalkFolder(walk, Le32(record + 2) + std::uint64_t{record[1]}, Le32(record + 10), prefix + name + "/", depth + 1);
    } else {
      TakeFile(walk, prefix + IsoShownName(name), record);
    }
  }
}

}  // namespace

std::unordered_map<std::string, IsoFileExtents> ReadIsoExtents(const ImageFile& image) {
  Walk walk{ImageWindow(image, 0, image.Size()), kSectorBytes, kMaxFolderBytes, {}, {}, {}, {}};
  std::uint8_t descriptor[kSectorBytes];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    if (walk.window.ReadAt((kFirstDescriptor + i) * kSectorBytes, descriptor, sizeof descriptor) != 0) break;
    if (std::string_view(reinterpret_cast<const char*>(descriptor + 1), 5) != "CD001" || descriptor[0] == 255) break;
    if (descriptor[0] != 1) continue;  // the primary volume descriptor is type 1
    const std::uint32_t blockBytes = Le16(descriptor + 128);
    if (blockBytes != 512 && blockBytes != 1024 && blockBytes != 2048) break;
    walk.blockBytes = blockBytes;
    const std::uint8_t* root = descriptor + 156;
    WalkFolder(walk, Le32(root + 2) + std::uint64_t{root[1]}, Le32(root + 10), "", 0);
    break;
  }
  // Cleared only after the walk, since later records of a path may still add extents; the size is
  // kept.
  for (const auto& path : walk.unusable) walk.files[path].extents.clear();
  return std::move(walk.files);
}

}  // namespace platform
