/*
 * Runs the archive library over an image, feeding it through read, skip and seek callbacks that
 * share position_. Open picks the formats, registers the callbacks and only then opens the handle.
 * Next steps to an entry and Read takes that entry's data, so Next comes first and there is no way
 * back to an earlier entry. Open, Next, Read and the destructor work in the UTF-8 locale through
 * InLocale.
 */
#include "platform/archive_reader.h"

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
  // A null locale must not reach uselocale, which would only report the current one; before_ then
  // stays null and the destructor restores nothing.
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
void SupportArchives(const ArchiveLibrary& library, struct archive* handle) {
  library.formatZip(handle);
  library.format7zip(handle);
  library.formatLha(handle);
  library.formatCab(handle);
  library.formatTar(handle);
  library.formatCpio(handle);
  library.formatRar(handle);
  library.formatRar5(handle);
  library.filterGzip(handle);
  library.filterBzip2(handle);
  library.filterXz(handle);
  library.filterLzma(handle);
  library.filterZstd(handle);
  library.filterLz4(handle);
  library.filterCompress(handle);
}

}  // namespace

ArchiveReader::ArchiveReader(const ImageFile& image, const ArchiveLibrary& library)
    : library_(library), image_(image, 0, image.Size()), buffer_(kReadBytes) {
  utf8_ = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
}

ArchiveReader::~ArchiveReader() {
  if (handle_ != nullptr) {
    const InLocale inUtf8(utf8_);
    library_.readFree(handle_);
  }
  // Freed last, after the inner scope has put the thread's own locale back: freeing a locale still
  // in use is undefined.
  if (utf8_ != static_cast<locale_t>(nullptr)) freelocale(utf8_);
}

std::unique_ptr<ArchiveReader> ArchiveReader::Open(const ImageFile& image, bool iso, std::string& error) {
  const ArchiveLibrary* library = LoadArchiveLibrary(error);
  if (library == nullptr) return nullptr;
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader(image, *library));
  if (reader->utf8_ == static_cast<locale_t>(nullptr)) {
    error = "no UTF-8 locale (C.UTF-8) to read names in";
    return nullptr;
  }
  // Declared after reader, so an early return restores the thread's locale before the reader's
  // destructor frees utf8_.
  const InLocale inUtf8(reader->utf8_);
  struct archive* handle = library->readNew();
  if (handle == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  reader->handle_ = handle;
  if (iso) {
    library->formatIso9660(handle);
    library->setOptions(handle, "iso9660:!joliet,iso9660:!rockridge");
  } else {
    SupportArchives(*library, handle);
    // Names not marked UTF-8 or UTF-16 are code page 437, as DOS stored them.
    if (library->setOptions(handle, "hdrcharset=CP437") != ARCHIVE_OK) {
      error = "the archive library cannot read names in code page 437: " + reader->Error();
      return nullptr;
    }
  }
  // The library keeps this address; returning the unique_ptr moves only the pointer, so it stays
  // valid. The callbacks must be set before open1, which already reads through them.
  library->setCallbackData(handle, reader.get());
  library->setReadCallback(handle, ReadCallback);
  library->setSkipCallback(handle, SkipCallback);
  library->setSeekCallback(handle, SeekCallback);
  if (library->open1(handle) != ARCHIVE_OK) {
    error = reader->Error();
    return nullptr;
  }
  return reader;
}

// An image of 100000 bytes comes as 65536, 34464 and then 0, which the library takes as the end.
// The inner min keeps the unsigned subtraction from wrapping. The library reads straight from
// buffer_, which stays unchanged until the next call.
la_ssize_t ArchiveReader::ReadCallback(struct archive* handle, void* self, const void** buffer) {
  auto& reader = *static_cast<ArchiveReader*>(self);
  const std::uint64_t left = reader.image_.Length() - std::min(reader.position_, reader.image_.Length());
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(left, reader.buffer_.size()));
  *buffer = reader.buffer_.data();
  if (length == 0) return 0;
  if (const int error = reader.image_.ReadAt(reader.position_, reader.buffer_.data(), length)) {
    reader.hostError_ = error;
    reader.library_.setError(handle, error, "cannot read the image");
    return -1;
  }
  reader.position_ += length;
  return static_cast<la_ssize_t>(length);
}

// May skip less than asked: with 100 bytes left, a request for 500 moves 100 and answers 100.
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
  // Compares the offset with the room on either side of base. For 1000 bytes, SEEK_END with -22
  // gives 978 and with 1 is refused; the end itself is allowed, and a read there gives 0.
  if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base)) {
    reader.library_.setError(handle, EINVAL, "a seek outside the image");
    return ARCHIVE_FATAL;
  }
  reader.position_ = static_cast<std::uint64_t>(base + offset);
  return static_cast<la_int64_t>(reader.position_);
}

int ArchiveReader::Next(Header& out) {
  const InLocale inUtf8(utf8_);
  struct archive_entry* entry = nullptr;
  const int status = library_.nextHeader(handle_, &entry);
  if (status == ARCHIVE_EOF) return 0;
  // Statuses fall as they worsen: a warning still delivers an entry, while ARCHIVE_FAILED and
  // ARCHIVE_FATAL lie below it and end here.
  if (status < ARCHIVE_WARN) return -1;
  // A name the library could not convert is a warning and no name: the
  // entry stays, nameless, so that the entries keep their numbers.
  const char* path = library_.entryPathname(entry);
  out.path = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
  const auto type = library_.entryFiletype(entry);
  out.folder = type == AE_IFDIR;
  // A hard link can carry the regular type while its data belongs to another entry, so it is not
  // reported as a file.
  out.file = type == AE_IFREG && library_.entryHardlink(entry) == nullptr;
  out.size = library_.entrySizeIsSet(entry) != 0 && library_.entrySize(entry) >= 0
                 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(library_.entrySize(entry)))
                 : std::nullopt;
  return 1;
}

int ArchiveReader::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  const InLocale inUtf8(utf8_);
  got = 0;
  const la_ssize_t read = library_.readData(handle_, buffer, capacity);
  // The errno kept by ReadCallback tells a failing host from a damaged archive. It is not reset,
  // so later failures of this reader report a host errno too.
  if (read < 0) return hostError_ != 0 && hostError_ != EBADMSG ? hostError_ : EBADMSG;
  got = static_cast<std::size_t>(read);
  return 0;
}

std::string ArchiveReader::Error() const {
  const char* text = library_.errorString(handle_);
  return text != nullptr ? text : "unrecognised data";
}

std::string ArchiveReader::Kind() const {
  // The mask drops the variant, so ustar and pax both come out as tar. The format is known once a
  // header was read; before that the answer is the plain "archive".
  switch (library_.format(handle_) & ARCHIVE_FORMAT_BASE_MASK) {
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
