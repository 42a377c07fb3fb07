#pragma once
// An image or archive file opened for reading only, and the one place its
// bytes are read: every read names a range of a window of the image (the
// whole file, or the partition a volume lies in) and is refused when any of
// it lies outside, so no structure read from the image can lead a read past
// its end. The image never changes: nothing here can write.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ImageFile {
 public:
  // Opens path read-only (O_RDONLY | O_CLOEXEC; a symbolic link the user
  // names is followed). Returns an image that is not Open() with the errno in
  // error when that fails or path is not a regular file (EINVAL then).
  static ImageFile Open(const std::string& path, int& error);

  ImageFile() = default;
  ~ImageFile();
  ImageFile(ImageFile&& other) noexcept;
  ImageFile& operator=(ImageFile&& other) noexcept;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// A window of an image: bytes [base, base + length) of it, length cut to the
// image's end.
class ImageWindow {
 public:
  ImageWindow() = default;
  ImageWindow(const ImageFile& image, std::uint64_t base, std::uint64_t length);

  std::uint64_t Base() const { return base_; }
  std::uint64_t Length() const { return length_; }
  int Fd() const { return fd_; }
  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= length_ && length <= length_ - offset;
  }

  // Reads exactly length bytes at offset (from the window's start): 0, or
  // EBADMSG when the range leaves the window or the image ends early (it was
  // cut meanwhile), or the host's errno.
  int ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;

 private:
  int fd_ = -1;
  std::uint64_t base_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace platform
