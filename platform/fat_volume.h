#pragma once
// A FAT12, FAT16 or FAT32 volume of an image, read-only. Folders are listed
// when they are first looked into, never all at once; a file's clusters are
// followed when it is opened and kept as runs of the image.
//
// A node is the place of a file's short entry: the first cluster of the
// folder that holds it (0 for the root) and the entry's number there. So a
// folder's ".." can be held against the folder it was reached from, which
// keeps a folder that leads back to itself or above from being entered.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fat_layout.h"
#include "platform/fat_table.h"
#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

class FatVolume final : public Volume {
 public:
  // The volume whose boot sector is at base, in a window of length bytes
  // (the partition; the rest of the image for a bare volume). Nothing when
  // the boot sector is not sane or the root folder cannot be read.
  static std::unique_ptr<FatVolume> Open(ImageFile image, std::uint64_t base, std::uint64_t length);
  // Whether a boot sector of a sane FAT volume lies at base.
  static std::optional<FatLayout> LayoutAt(const ImageFile& image, std::uint64_t base, std::uint64_t length);

  std::string Kind() const override;
  int ImageFd() const override { return image_.Fd(); }
  int List(VolumeNode folder, const std::function<bool(const VolumeEntry&)>& visit) override;
  int Open(VolumeNode file, std::unique_ptr<VolumeFile>& out) override;

 private:
  FatVolume(ImageFile image, const ImageWindow& window, const FatLayout& layout)
      : image_(std::move(image)), window_(window), layout_(layout), table_(window_, layout_) {}

  // Reads the short entry a node names into record.
  int ReadRecord(VolumeNode node, std::uint8_t* record);
  // The first cluster of the folder a node names (0 for a FAT12/16 root),
  // after the checks that its chain and its ".." are sound.
  int FolderCluster(VolumeNode folder, std::uint32_t& cluster);
  // Calls take for each 32-byte record of a folder with its number, until
  // take answers false.
  int ForEachRecord(std::uint32_t cluster, const std::function<bool(const std::uint8_t*, std::uint32_t)>& take);

  ImageFile image_;
  ImageWindow window_;
  FatLayout layout_;
  FatTable table_;
  std::uint32_t lastChainOf_ = 0;  // the folder whose chain lastChain_ holds (0: none)
  std::vector<std::uint32_t> lastChain_;
};

}  // namespace platform
