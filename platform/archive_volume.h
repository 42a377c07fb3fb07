#pragma once
// An ISO 9660 image or an archive as a read-only volume, read through the
// archive library. The library reads forward only, so the volume lists the
// whole archive once when it is opened, keeping every entry's name, kind
// and size (the folders its paths imply among them) and the bytes of small
// files; a file is later read by a pass of its own that skips to it. On an
// ISO image a file's bytes lie in the image as they are, and its extents,
// read from the image's directory records, serve the reads directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

class ArchiveReader;

class ArchiveVolume final : public Volume {
 public:
  // A file this small has its bytes kept from the listing pass, while the
  // bytes kept stay within kKeptBytes in all: a script is not decoded twice.
  static constexpr std::uint64_t kKeptFileBytes = 65536;
  static constexpr std::uint64_t kKeptBytes = std::uint64_t{1} << 20;

  // Nothing, with the library's reason in error, when the archive cannot be
  // read to its end.
  static std::unique_ptr<ArchiveVolume> Open(ImageFile image, bool iso, std::string& error);

  std::string Kind() const override { return kind_; }
  int ImageFd() const override { return image_.Fd(); }
  int List(VolumeNode folder, const std::function<bool(const VolumeEntry&)>& visit) override;
  int Open(VolumeNode file, std::unique_ptr<VolumeFile>& out) override;

  // What the volume holds for one file.
  struct Item {
    std::string name;  // CP437
    VolumeKind kind = VolumeKind::kFolder;
    std::uint64_t size = 0;
    std::uint32_t header = 0;  // its header's number in the archive
    std::vector<std::uint32_t> children;
    std::optional<std::string> kept;  // the bytes, for a small file
    int error = 0;                    // EBADMSG: its bytes could not be read
    std::vector<VolumeExtent> extents;
  };

 private:
  ArchiveVolume(ImageFile image, bool iso) : image_(std::move(image)), iso_(iso) {}
  int Fill(std::string& error);
  // Reads the current entry's bytes through, keeping them when the file is
  // small enough; counting: the header told no size, so the bytes tell it.
  void TakeBytes(ArchiveReader& reader, Item& item, bool counting, std::uint64_t& keptBytes);
  // The item a path names, made with the folders above it; nothing when a
  // name of it is no DOS name or it runs into a file.
  std::optional<std::uint32_t> Place(const std::vector<std::string>& names, VolumeKind kind,
                                     std::unordered_map<std::string, std::uint32_t>& placed);
  std::optional<std::vector<std::string>> DosNames(const std::string& path) const;

  ImageFile image_;
  bool iso_;
  std::string kind_;
  std::vector<Item> items_;  // 0 is the root
};

}  // namespace platform
