/*
 * Opens a regular file for reading and reads bounded ranges of it. An ImageFile owns the
 * descriptor and notes the size once, at opening; a move hands both on and leaves the source
 * closed. An ImageWindow copies just the descriptor's number, so the ImageFile must outlive its
 * windows.
 */
#include "platform/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

ImageFile ImageFile::Open(const std::string& path, int& error) {
  ImageFile image;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return image;
  }
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    error = S_ISREG(facts.st_mode) ? errno : EINVAL;
    close(fd);
    return image;
  }
  image.fd_ = fd;
  image.size_ = static_cast<std::uint64_t>(facts.st_size);
  error = 0;
  return image;
}

ImageFile::~ImageFile() {
  if (fd_ >= 0) close(fd_);
}

ImageFile::ImageFile(ImageFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

// The base is cut first, so the subtraction cannot wrap. In an image of 1000 bytes, base 900 with
// length 500 leaves 100 bytes, and base 1200 becomes an empty window at 1000.
ImageWindow::ImageWindow(const ImageFile& image, std::uint64_t base, std::uint64_t length)
    : fd_(image.Fd()), base_(std::min(base, image.Size())), length_(std::min(length, image.Size() - base_)) {}

int ImageWindow::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (!Holds(offset, length)) return EBADMSG;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    // pread may return fewer bytes than asked, so the loop goes on from done.
    const ssize_t got = pread(fd_, out + done, length - done, static_cast<off_t>(base_ + offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EBADMSG;
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace platform
