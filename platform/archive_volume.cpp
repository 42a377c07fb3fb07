#include "platform/archive_volume.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/archive_reader.h"
#include "platform/cp437.h"
#include "platform/image_runs_file.h"
#include "platform/iso_extents.h"

namespace platform {
namespace {

constexpr std::size_t kSkipBytes = 65536;

// A small file's bytes, kept from the listing pass.
class KeptFile final : public VolumeFile {
 public:
  KeptFile(std::string bytes, std::uint64_t size, int error) : bytes_(std::move(bytes)), size_(size), error_(error) {}
  std::uint64_t Size() const override { return size_; }
  int ExtentAt(std::uint64_t /*offset*/, VolumeExtent& /*out*/) const override { return error_ != 0 ? error_ : ENOTSUP; }
  int Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (error_ != 0) return error_;
    if (offset >= bytes_.size()) return 0;
    got = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, got);
    return 0;
  }

 private:
  std::string bytes_;
  std::uint64_t size_;
  int error_;
};

// A file read by a pass of the library of its own, skipped to its header;
// a read before the pass's place starts a new pass.
class StreamedFile final : public VolumeFile {
 public:
  StreamedFile(const ImageFile& image, bool iso, std::uint32_t header, std::uint64_t size)
      : image_(image), iso_(iso), header_(header), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  int ExtentAt(std::uint64_t /*offset*/, VolumeExtent& /*out*/) const override { return ENOTSUP; }
  int Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;

 private:
  int Start();
  int Take(std::uint8_t* buffer, std::size_t capacity, std::size_t& got);

  const ImageFile& image_;
  bool iso_;
  std::uint32_t header_;
  std::uint64_t size_;
  std::unique_ptr<ArchiveReader> reader_;
  std::uint64_t position_ = 0;
  int error_ = 0;
};

int StreamedFile::Start() {
  std::string why;
  reader_ = ArchiveReader::Open(image_, iso_, why);
  position_ = 0;
  if (!reader_) return EBADMSG;
  ArchiveReader::Header header;
  for (std::uint32_t number = 0; number <= header_; ++number) {
    if (reader_->Next(header) != 1) {
      reader_.reset();
      return EBADMSG;
    }
  }
  return 0;
}

// Reads on from the pass's place; the bytes end early only when damaged.
int StreamedFile::Take(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size_ - position_));
  got = 0;
  while (got < wanted) {
    std::size_t piece = 0;
    if (const int error = reader_->Read(buffer + got, wanted - got, piece)) return error;
    if (piece == 0) return EBADMSG;
    got += piece;
  }
  position_ += got;
  return 0;
}

int StreamedFile::Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (error_ != 0) return error_;
  if (offset >= size_) return 0;
  if (!reader_ || offset < position_) error_ = Start();
  std::vector<std::uint8_t> skipped;
  while (error_ == 0 && position_ < offset) {
    skipped.resize(kSkipBytes);
    std::size_t piece = 0;
    error_ = Take(skipped.data(), std::min<std::uint64_t>(skipped.size(), offset - position_), piece);
  }
  if (error_ == 0) error_ = Take(buffer, capacity, got);
  if (error_ != 0) got = 0;
  return error_;
}

}  // namespace

std::unique_ptr<ArchiveVolume> ArchiveVolume::Open(ImageFile image, bool iso, std::string& error) {
  std::unique_ptr<ArchiveVolume> volume(new ArchiveVolume(std::move(image), iso));
  if (volume->Fill(error) != 0) return nullptr;
  return volume;
}

std::optional<std::vector<std::string>> ArchiveVolume::DosNames(const std::string& path) const {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    // ISO 9660 names are the recorded bytes; the library gives the others
    // as UTF-8.
    if (iso_) {
      names.push_back(name);
    } else if (auto dos = Utf8ToCp437(name)) {
      names.push_back(std::move(*dos));
    } else {
      return std::nullopt;
    }
  }
  return names;
}

std::optional<std::uint32_t> ArchiveVolume::Place(const std::vector<std::string>& names, VolumeKind kind,
                                                 std::unordered_map<std::string, std::uint32_t>& placed) {
  std::uint32_t at = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const VolumeKind wanted = i + 1 == names.size() ? kind : VolumeKind::kFolder;
    auto [found, made] = placed.try_emplace(std::to_string(at) + '/' + names[i], static_cast<std::uint32_t>(items_.size()));
    if (!made) {
      if (items_[found->second].kind != wanted) return std::nullopt;
      at = found->second;
      continue;
    }
    items_.push_back(Item{names[i], wanted, 0, 0, {}, std::nullopt, 0, {}});
    items_[at].children.push_back(found->second);
    at = found->second;
  }
  return at;
}

void ArchiveVolume::TakeBytes(ArchiveReader& reader, Item& item, bool counting, std::uint64_t& keptBytes) {
  std::string bytes;
  std::uint8_t buffer[8192];
  for (std::size_t got = 1; got > 0;) {
    if (reader.Read(buffer, sizeof buffer, got) != 0) {
      item.error = EBADMSG;
      return;
    }
    if (bytes.size() + got <= kKeptFileBytes) bytes.append(reinterpret_cast<const char*>(buffer), got);
    if (counting) item.size += got;
  }
  if (bytes.size() == item.size && keptBytes + item.size <= kKeptBytes) {
    keptBytes += bytes.size();
    item.kept = std::move(bytes);
  }
}

namespace {

// A damaged image can send the library round the same bytes again and
// again, each time with a new entry (a 54 KB ISO 9660 image made 24 GB of
// them). Each entry takes at least 16 bytes of its image in every kind read
// here (ISO 9660: 34, ZIP: 76, tar: 512, cpio: 26, LHA: 22, CAB: 16 and a
// name), except a 7z, whose headers may be compressed: the bound leaves
// that room enough. And never more than a million, which no CD or archive
// of DOS software comes near: the library keeps about 800 bytes for each.
std::uint64_t MostEntries(std::uint64_t imageBytes) {
  return std::clamp<std::uint64_t>(imageBytes / 16, std::uint64_t{1} << 16, std::uint64_t{1} << 20);
}

}  // namespace

int ArchiveVolume::Fill(std::string& error) {
  auto reader = ArchiveReader::Open(image_, iso_, error);
  if (!reader) return -1;
  items_.push_back(Item{});
  const auto isoFiles = iso_ ? ReadIsoExtents(image_) : std::unordered_map<std::string, IsoFileExtents>{};
  std::uint64_t keptBytes = 0;
  // Each item by its folder's number and its name, while the list is made.
  std::unordered_map<std::string, std::uint32_t> where;
  ArchiveReader::Header header;
  for (std::uint32_t number = 0;; ++number) {
    if (number >= MostEntries(image_.Size())) {
      error = "more entries than an image of its size can hold: it is damaged";
      return -1;
    }
    const int step = reader->Next(header);
    if (step == 0) break;
    if (step < 0) {
      error = reader->Error();
      return -1;
    }
    if (kind_.empty()) kind_ = reader->Kind();
    if (!header.path || !(header.folder || header.file)) continue;
    const auto names = DosNames(*header.path);
    if (!names || names->empty()) continue;
    const auto placed = Place(*names, header.folder ? VolumeKind::kFolder : VolumeKind::kFile, where);
    if (!placed || header.folder) continue;
    Item& item = items_[*placed];
    if (item.kept) keptBytes -= item.kept->size();
    item.header = number;
    item.size = header.size.value_or(0);
    item.kept.reset();
    item.error = 0;
    item.extents.clear();
    if (iso_) {
      std::string path;
      for (const auto& name : *names) path += (path.empty() ? "" : "/") + name;
      const auto found = isoFiles.find(path);
      if (found != isoFiles.end() && found->second.size == item.size) item.extents = found->second.extents;
      if (!item.extents.empty() || item.size == 0) continue;
    }
    // The bytes of a small file are kept now; a file whose size the header
    // does not tell is read through to learn it.
    const bool keep = header.size && item.size <= kKeptFileBytes && keptBytes + item.size <= kKeptBytes;
    if (keep || !header.size) TakeBytes(*reader, item, !header.size, keptBytes);
  }
  if (kind_.empty()) kind_ = reader->Kind();
  return 0;
}

int ArchiveVolume::List(VolumeNode folder, const std::function<bool(const VolumeEntry&)>& visit) {
  const std::uint64_t at = folder == kRoot ? 0 : folder;
  if (at == 0 && folder != kRoot) return ENOENT;
  if (at >= items_.size()) return ENOENT;
  if (items_[at].kind != VolumeKind::kFolder) return ENOTDIR;
  for (const std::uint32_t child : items_[at].children) {
    const Item& item = items_[child];
    if (!visit(VolumeEntry{item.name, item.kind, item.size, child})) break;
  }
  return 0;
}

int ArchiveVolume::Open(VolumeNode file, std::unique_ptr<VolumeFile>& out) {
  if (file == kRoot) return EISDIR;
  if (file == 0 || file >= items_.size()) return ENOENT;
  const Item& item = items_[file];
  if (item.kind != VolumeKind::kFile) return EISDIR;
  if (item.kept || item.error != 0) {
    out = std::make_unique<KeptFile>(item.kept.value_or(std::string()), item.size, item.error);
  } else if (!item.extents.empty() || (iso_ && item.size == 0)) {
    out = std::make_unique<ImageRunsFile>(image_, item.extents, item.size, 0);
  } else {
    out = std::make_unique<StreamedFile>(image_, iso_, item.header, item.size);
  }
  return 0;
}

}  // namespace platform
