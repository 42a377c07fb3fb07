#include "platform/archive_reader.h"

#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

constexpr std::size_t kReadBytes = 65536;

// The library's work in a UTF-8 locale of this thread for as long as it
// lasts, then the thread's locale as it was.
class InLocale {
 public:
  explicit InLocale(locale_t locale)
      : before_(locale != static_cast<locale_t>(nullptr) ? uselocale(locale) : static_cast<locale_t>(nullptr)) {}
  ~InLocale() {
    if (before_ != static_cast<locale_t>(nullptr)) uselocale(before_);
  }
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;

 private:
  locale_t before_;
};

// The formats and filters the library reads by itself: no format that names
// host files (mtree), none that takes the bytes raw, no filter that runs a
// program.
void SupportArchives(struct archive* handle) {
  archive_read_support_format_zip(handle);
  archive_read_support_format_7zip(handle);
  archive_read_support_format_lha(handle);
  archive_read_support_format_cab(handle);
  archive_read_support_format_tar(handle);
  archive_read_support_format_cpio(handle);
  archive_read_support_format_rar(handle);
  archive_read_support_format_rar5(handle);
  archive_read_support_filter_gzip(handle);
  archive_read_support_filter_bzip2(handle);
  archive_read_support_filter_xz(handle);
  archive_read_support_filter_lzma(handle);
  archive_read_support_filter_zstd(handle);
  archive_read_support_filter_lz4(handle);
  archive_read_support_filter_compress(handle);
}

}  // namespace

ArchiveReader::ArchiveReader(const ImageFile& image) : image_(image, 0, image.Size()), buffer_(kReadBytes) {
  utf8_ = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
}

ArchiveReader::~ArchiveReader() {
  if (handle_ != nullptr) {
    const InLocale inUtf8(utf8_);
    archive_read_free(handle_);
  }
  if (utf8_ != static_cast<locale_t>(nullptr)) freelocale(utf8_);
}

std::unique_ptr<ArchiveReader> ArchiveReader::Open(const ImageFile& image, bool iso, std::string& error) {
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader(image));
  if (reader->utf8_ == static_cast<locale_t>(nullptr)) {
    error = "no UTF-8 locale (C.UTF-8) to read names in";
    return nullptr;
  }
  const InLocale inUtf8(reader->utf8_);
  struct archive* handle = archive_read_new();
  if (handle == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  reader->handle_ = handle;
  if (iso) {
    archive_read_support_format_iso9660(handle);
    archive_read_set_options(handle, "iso9660:!joliet,iso9660:!rockridge");
  } else {
    SupportArchives(handle);
    // Names not marked UTF-8 or UTF-16 are code page 437, as DOS stored them.
    if (archive_read_set_options(handle, "hdrcharset=CP437") != ARCHIVE_OK) {
      error = "the archive library cannot read names in code page 437: " + reader->Error();
      return nullptr;
    }
  }
  archive_read_set_callback_data(handle, reader.get());
  archive_read_set_read_callback(handle, ReadCallback);
  archive_read_set_skip_callback(handle, SkipCallback);
  archive_read_set_seek_callback(handle, SeekCallback);
  if (archive_read_open1(handle) != ARCHIVE_OK) {
    error = reader->Error();
    return nullptr;
  }
  return reader;
}

la_ssize_t ArchiveReader::ReadCallback(struct archive* handle, void* self, const void** buffer) {
  auto& reader = *static_cast<ArchiveReader*>(self);
  const std::uint64_t left = reader.image_.Length() - std::min(reader.position_, reader.image_.Length());
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(left, reader.buffer_.size()));
  *buffer = reader.buffer_.data();
  if (length == 0) return 0;
  if (const int error = reader.image_.ReadAt(reader.position_, reader.buffer_.data(), length)) {
    reader.hostError_ = error;
    archive_set_error(handle, error, "cannot read the image");
    return -1;
  }
  reader.position_ += length;
  return static_cast<la_ssize_t>(length);
}

la_int64_t ArchiveReader::SkipCallback(struct archive* /*handle*/, void* self, la_int64_t request) {
  auto& reader = *static_cast<ArchiveReader*>(self);
  if (request <= 0) return 0;
  const std::uint64_t left = reader.image_.Length() - std::min(reader.position_, reader.image_.Length());
  const std::uint64_t step = std::min(left, static_cast<std::uint64_t>(request));
  reader.position_ += step;
  return static_cast<la_int64_t>(step);
}

la_int64_t ArchiveReader::SeekCallback(struct archive* handle, void* self, la_int64_t offset, int whence) {
  auto& reader = *static_cast<ArchiveReader*>(self);
  const auto size = static_cast<la_int64_t>(reader.image_.Length());
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(reader.position_);
  if (whence == SEEK_END) base = size;
  if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base)) {
    archive_set_error(handle, EINVAL, "a seek outside the image");
    return ARCHIVE_FATAL;
  }
  reader.position_ = static_cast<std::uint64_t>(base + offset);
  return static_cast<la_int64_t>(reader.position_);
}

int ArchiveReader::Next(Header& out) {
  const InLocale inUtf8(utf8_);
  struct archive_entry* entry = nullptr;
  const int status = archive_read_next_header(handle_, &entry);
  if (status == ARCHIVE_EOF) return 0;
  if (status < ARCHIVE_WARN) return -1;
  // A name the library could not convert is a warning and no name: the
  // entry stays, nameless, so that the entries keep their numbers.
  const char* path = archive_entry_pathname(entry);
  out.path = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
  const auto type = archive_entry_filetype(entry);
  out.folder = type == AE_IFDIR;
  out.file = type == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
  out.size = archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) >= 0
                 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(archive_entry_size(entry)))
                 : std::nullopt;
  return 1;
}

int ArchiveReader::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  const InLocale inUtf8(utf8_);
  got = 0;
  const la_ssize_t read = archive_read_data(handle_, buffer, capacity);
  if (read < 0) return hostError_ != 0 && hostError_ != EBADMSG ? hostError_ : EBADMSG;
  got = static_cast<std::size_t>(read);
  return 0;
}

std::string ArchiveReader::Error() const {
  const char* text = archive_error_string(handle_);
  return text != nullptr ? text : "unrecognised data";
}

std::string ArchiveReader::Kind() const {
  switch (archive_format(handle_) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ISO9660: return "ISO 9660 image";
    case ARCHIVE_FORMAT_ZIP: return "ZIP archive";
    case ARCHIVE_FORMAT_7ZIP: return "7z archive";
    case ARCHIVE_FORMAT_LHA: return "LHA archive";
    case ARCHIVE_FORMAT_CAB: return "CAB archive";
    case ARCHIVE_FORMAT_TAR: return "tar archive";
    case ARCHIVE_FORMAT_CPIO: return "cpio archive";
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return "RAR archive";
    default: return "archive";
  }
}

}  // namespace platform
