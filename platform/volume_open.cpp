/*
 * Recognises what an image file holds and opens it as a volume. The tests run in a fixed order:
 * ISO 9660, a FAT volume at the start, a partition table with a FAT partition, and last an
 * archive. The tests only look at the image; opening moves it away, so each branch that opens it
 * must return, and a recognised format that fails to open is an error rather than a reason to try
 * the next.
 */
#include "platform/volume_open.h"

#include <cstring>
#include <optional>

#include "platform/archive_volume.h"
#include "platform/fat_volume.h"
#include "platform/image_file.h"
#include "platform/little_endian.h"

namespace platform {
namespace {

// The descriptors of ISO 9660 start at sector 16 of 2048 bytes, 32768, and the mark follows a type
// byte.
constexpr std::uint64_t kIsoMarkOffset = 32769;
constexpr std::uint64_t kSectorBytes = 512;
constexpr std::size_t kPartitionTable = 446;
constexpr std::size_t kPartitionEntryBytes = 16;

bool IsIso(const ImageFile& image) {
  const ImageWindow whole(image, 0, image.Size());
  char mark[5];
  return whole.ReadAt(kIsoMarkOffset, mark, sizeof mark) == 0 && std::memcmp(mark, "CD001", sizeof mark) == 0;
}

bool IsFatPartitionType(std::uint8_t type) {
  switch (type) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MiB
    case 0x06:  // FAT16
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, addressed by LBA
    case 0x0E:  // FAT16, addressed by LBA
      return true;
    default:
      return false;
  }
}

// Both are in bytes, counted from the start of the image, not in sectors.
struct Partition {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The first FAT partition of a master boot record's table, if it has one.
std::optional<Partition> FirstFatPartition(const ImageFile& image) {
  const ImageWindow whole(image, 0, image.Size());
  std::uint8_t sector[kSectorBytes];
  if (whole.ReadAt(0, sector, sizeof sector) != 0 || sector[510] != 0x55 || sector[511] != 0xAA) return std::nullopt;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t* entry = sector + kPartitionTable + i * kPartitionEntryBytes;
    // All four flags are checked before any entry is used, because a FAT boot sector also ends in
    // 55 AA and may hold code or text where the table would be. The mask lets through just 0x00
    // and 0x80.
    if ((entry[0] & 0x7F) != 0) return std::nullopt;  // a boot flag is 0 or 80
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t* entry = sector + kPartitionTable + i * kPartitionEntryBytes;
    // Widened to 64 bits before the multiplication by 512, which would wrap in 32 bits from sector
    // 8388608 (4 GiB) on; a start of 2048 becomes byte 1048576.
    const std::uint64_t start = Le32(entry + 8);
    const std::uint64_t count = Le32(entry + 12);
    if (IsFatPartitionType(entry[4]) && start != 0 && count != 0)
      return Partition{start * kSectorBytes, count * kSectorBytes};
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<Volume> OpenVolume(const std::string& path, std::string& error) {
  int openError = 0;
  ImageFile image = ImageFile::Open(path, openError);
  if (!image.IsOpen()) {
    error = path + ": " + (openError == EINVAL ? std::string("not a regular file") : std::strerror(openError));
    return nullptr;
  }
  if (IsIso(image)) {
    std::string why;
    if (auto volume = ArchiveVolume::Open(std::move(image), true, why)) return volume;
    error = path + ": an ISO 9660 image that cannot be read (" + why + ")";
    return nullptr;
  }
  if (FatVolume::LayoutAt(image, 0, image.Size())) {
    if (auto volume = FatVolume::Open(std::move(image), 0, ~std::uint64_t{0})) return volume;
    error = path + ": a FAT volume whose root folder cannot be read";
    return nullptr;
  }
  if (const auto partition = FirstFatPartition(image)) {
    if (auto volume = FatVolume::Open(std::move(image), partition->offset, partition->length)) return volume;
    error = path + ": a disk image whose first FAT partition cannot be read";
    return nullptr;
  }
  std::string why;
  // Reached only when the other three formats were not recognised, so its reason goes into a
  // message that names them all.
  if (auto volume = ArchiveVolume::Open(std::move(image), false, why)) return volume;
  error = path + ": not an ISO 9660 image, a FAT volume, a disk image with a FAT partition or an archive (" + why + ")";
  return nullptr;
}

}  // namespace platform
