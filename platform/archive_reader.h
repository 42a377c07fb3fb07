#pragma once
// One forward pass of the archive library over an image: its headers in
// order and each entry's data as they come. The image is read through its
// own descriptor at offsets (no second open, no move of a shared position),
// and the names come out as UTF-8 whatever the process's locale: the library
// works in a UTF-8 locale of this thread only while it is called, and takes
// names the archive does not mark as code page 437.

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive_library.h"
#include "platform/image_file.h"
#include "platform/volume.h"

namespace platform {

class ArchiveReader {
 public:
  struct Header {
    // UTF-8 for archives, the stored bytes for ISO 9660 (whose primary
    // names have no other character set); nothing when the library could
    // not convert it.
    std::optional<std::string> path;
    bool folder = false;
    bool file = false;  // a regular file (links and devices are neither)
    std::optional<std::uint64_t> size;
  };

  // iso: an ISO 9660 image, read by its primary volume descriptor's names.
  // Answers nothing with the library's reason in error when the image is no
  // archive it reads.
  static std::unique_ptr<ArchiveReader> Open(const ImageFile& image, bool iso, std::string& error);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // 1 with the next header, 0 at the end, -1 on a failure (Error() says it).
  int Next(Header& out);
  // Reads the current entry's data on: 0 with got 0 at its end, EBADMSG
  // when the archive is damaged, or the host's errno.
  int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got);
  std::string Error() const;
  // What kind of archive it is ("ZIP archive", "ISO 9660 image").
  std::string Kind() const;

 private:
  ArchiveReader(const ImageFile& image, const ArchiveLibrary& library);
  static la_ssize_t ReadCallback(struct archive* handle, void* self, const void** buffer);
  static la_int64_t SkipCallback(struct archive* handle, void* self, la_int64_t request);
  static la_int64_t SeekCallback(struct archive* handle, void* self, la_int64_t offset, int whence);

  const ArchiveLibrary& library_;
  ImageWindow image_;
  struct archive* handle_ = nullptr;
  locale_t utf8_ = static_cast<locale_t>(nullptr);
  std::uint64_t position_ = 0;
  int hostError_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform
