#pragma once
// A file of a volume whose bytes lie in the image as they are, in runs:
// read with pread from the image and offered as extents for the kernel's
// file-to-file copy.

#include <cstdint>
#include <vector>

#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

class ImageRunsFile final : public VolumeFile {
 public:
  // runs: in file order, back to back from offset 0, each inside the image,
  // together size bytes. error: not 0 when the file's structure is damaged
  // (every read and extent then answers it).
  ImageRunsFile(const ImageFile& image, std::vector<VolumeExtent> runs, std::uint64_t size, int error)
      : image_(image, 0, image.Size()), runs_(std::move(runs)), size_(size), error_(error) {}

  std::uint64_t Size() const override { return size_; }
  int ExtentAt(std::uint64_t offset, VolumeExtent& out) const override;
  int Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;

 private:
  ImageWindow image_;
  std::vector<VolumeExtent> runs_;
  std::uint64_t size_;
  int error_;
};

}  // namespace platform
