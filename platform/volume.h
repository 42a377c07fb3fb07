#pragma once
// A read-only volume read straight from an image or archive: folders of
// entries named as DOS saw them (code page 437 bytes), each a file or a
// folder with a size and a node that stays its identity while the volume is
// open; files read at an offset and, where their bytes lie in the image as
// they are, mapped onto the image so that a copy can take them from the
// image's descriptor directly. Every answer is 0 or an errno-like reason:
// EBADMSG for damaged structures or data, ENOENT, ENOTDIR, EISDIR, EIO (the
// host failed), ENOTSUP (no extents). A volume outlives the files opened
// from it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

using VolumeNode = std::uint64_t;

enum class VolumeKind : std::uint8_t { kFile, kFolder };

struct VolumeEntry {
  std::string name;  // CP437 bytes
  VolumeKind kind = VolumeKind::kFile;
  std::uint64_t size = 0;  // 0 for folders
  VolumeNode node = 0;
};

// Bytes [fileOffset, fileOffset + length) of a file are bytes
// [imageOffset, imageOffset + length) of the image file.
struct VolumeExtent {
  std::uint64_t fileOffset = 0;
  std::uint64_t length = 0;
  std::uint64_t imageOffset = 0;
};

class VolumeFile {
 public:
  virtual ~VolumeFile() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to capacity bytes at offset; got is 0 at or past the end.
  virtual int Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) = 0;
  // The piece of the file from offset to the end of the run of the image
  // that holds it (length 0 at or past the end); ENOTSUP when the file's
  // bytes are not stored as they are (compressed), EBADMSG when damaged.
  virtual int ExtentAt(std::uint64_t offset, VolumeExtent& out) const = 0;
};

class Volume {
 public:
  static constexpr VolumeNode kRoot = ~VolumeNode{0};

  Volume() = default;
  virtual ~Volume() = default;
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // What the image was found to be ("FAT12 volume", "ZIP archive", ...).
  virtual std::string Kind() const = 0;
  // The image's descriptor, open read-only, that the extents point into.
  virtual int ImageFd() const = 0;

  // Every name of a folder in the folder's order, calling visit for each
  // until it answers false. A file may be offered under two names (a FAT
  // short name and then its long name) with one node.
  virtual int List(VolumeNode folder, const std::function<bool(const VolumeEntry&)>& visit) = 0;
  virtual int Open(VolumeNode file, std::unique_ptr<VolumeFile>& out) = 0;

  // Looks a DOS name up in a folder by the rule of name_rule.h, as every
  // drive finds names: upper-cased for code page 437, the exact spelling
  // when it is there, else the first in the byte order of the host forms.
  // ENOENT when none matches.
  int Find(VolumeNode folder, std::string_view name, VolumeEntry& out);

  // Folders looked into keep their names for later lookups up to this many
  // names in all; past it the others are let go when one more is listed.
  static constexpr std::size_t kKeptNames = std::size_t{1} << 15;

 private:
  struct Spelling {
    std::string host;  // the name's host form (UTF-8), for the order of spellings
    VolumeEntry entry;
  };
  struct Names {
    int error = 0;
    // By upper-cased name, each spelling in the order of its host form.
    std::unordered_map<std::string, std::vector<Spelling>> byUpper;
    std::size_t count = 0;
  };
  const Names& NamesOf(VolumeNode folder);
  std::unordered_map<VolumeNode, Names> kept_;
  std::size_t keptNames_ = 0;
};

}  // namespace platform
