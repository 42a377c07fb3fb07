#include "platform/image_drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_path.h"
#include "platform/host_names.h"
#include "platform/volume_open.h"

namespace platform {
namespace {

// The device of an image's identities: the image's own device and inode
// mixed, with bit 62 set, as no host's device number has it and a
// recording's (bit 63) does not either. So the files of one image have one
// identity however many letters map it, and never a host file's.
std::uint64_t ImageDevice(int imageFd) {
  struct stat facts {};
  if (fstat(imageFd, &facts) != 0) return std::uint64_t{1} << 62;
  const auto mixed = (static_cast<std::uint64_t>(facts.st_dev) << 40) ^ static_cast<std::uint64_t>(facts.st_ino);
  return (std::uint64_t{1} << 62) | (mixed & ((std::uint64_t{1} << 62) - 1));
}

Drive::Kind KindOf(VolumeKind kind) { return kind == VolumeKind::kFolder ? Drive::Kind::kFolder : Drive::Kind::kFile; }

}  // namespace

// An open file's bytes, also as the source of pieces: they keep the file,
// and the volume it reads from, for as long as a piece refers to them.
// Reads name their offset, so the drive's reads and the pieces' share it.
class ImageDrive::FileBytes final : public ByteSource {
 public:
  FileBytes(std::shared_ptr<Volume> volume, std::unique_ptr<VolumeFile> file)
      : volume_(std::move(volume)), file_(std::move(file)) {}
  int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const override {
    return file_->Read(offset, buffer, count, got);
  }
  const VolumeFile& File() const { return *file_; }

 private:
  std::shared_ptr<Volume> volume_;  // outlives the file
  std::unique_ptr<VolumeFile> file_;
};

std::shared_ptr<ImageDrive> ImageDrive::Open(const std::string& path, std::string& error) {
  auto volume = OpenVolume(path, error);
  if (!volume) return nullptr;
  return std::make_shared<ImageDrive>(std::move(volume));
}

ImageDrive::ImageDrive(std::unique_ptr<Volume> volume)
    : volume_(std::move(volume)), device_(ImageDevice(volume_->ImageFd())) {}

bool ImageDrive::HoldsName(std::string_view name) const { return HostHoldsName(name); }

Reason ImageDrive::Walk(Names folders, VolumeNode& folder, std::vector<std::string>* spelled) {
  folder = Volume::kRoot;
  for (const std::string_view name : folders) {
    VolumeEntry entry;
    const int error = volume_->Find(folder, name, entry);
    if (error == ENOENT || (error == 0 && entry.kind != VolumeKind::kFolder)) return ENOTDIR;
    if (error != 0) return error;
    folder = entry.node;
    if (spelled != nullptr) spelled->push_back(std::move(entry.name));
  }
  return 0;
}

Reason ImageDrive::Look(Names names, const Wanted& wanted, int spot, Round& /*round*/, Found& out) {
  Spot& place = spots_[static_cast<std::size_t>(spot)];
  place = Spot{};
  out.kind = Kind::kMissing;
  out.spelled.clear();
  std::vector<std::string>* spelled = wanted.spelled ? &out.spelled : nullptr;
  VolumeNode folder = Volume::kRoot;
  if (const Reason reason = Walk(names.first(names.size() - 1), folder, spelled)) return reason;
  const int error = volume_->Find(folder, names.back(), place.entry);
  if (error != 0 && error != ENOENT) return error;
  place.found = error == 0;
  if (place.found) out.kind = KindOf(place.entry.kind);
  if (spelled != nullptr) spelled->emplace_back(place.found ? place.entry.name : names.back());
  return 0;
}

// A folder that can be entered: it lists.
Reason ImageDrive::CheckFolder(int spot) {
  const Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (!place.found || place.entry.kind != VolumeKind::kFolder) return ENOTDIR;
  return volume_->List(place.entry.node, [](const VolumeEntry& /*entry*/) { return false; });
}

Reason ImageDrive::List(Names folder, std::vector<Listed>& out) {
  out.clear();
  VolumeNode node = Volume::kRoot;
  if (const Reason reason = Walk(folder, node, nullptr)) return reason;
  return volume_->List(node, [&](const VolumeEntry& entry) {
    if (PathCanName(entry.name)) out.push_back(Listed{entry.name, KindOf(entry.kind)});
    return true;
  });
}

Reason ImageDrive::Open(int spot, Access access, int& file, Facts& facts) {
  const Spot& place = spots_[static_cast<std::size_t>(spot)];
  if (!place.found) return ENOENT;
  if (place.entry.kind == VolumeKind::kFolder) return EISDIR;
  if (access != Access::kRead) return EROFS;
  std::unique_ptr<VolumeFile> opened;
  if (const int error = volume_->Open(place.entry.node, opened)) return error;
  facts = Facts{Kind::kFile, 1, FileId{device_, place.entry.node}, opened->Size()};
  std::size_t slot = 0;
  while (slot < files_.size() && files_[slot].bytes) ++slot;
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = OpenFile{std::make_shared<FileBytes>(volume_, std::move(opened)), 0};
  file = static_cast<int>(slot);
  return 0;
}

ImageDrive::OpenFile* ImageDrive::Kept(int file) {
  const auto slot = static_cast<std::size_t>(file);
  if (file < 0 || slot >= files_.size() || !files_[slot].bytes) return nullptr;
  return &files_[slot];
}

Reason ImageDrive::Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  const Reason reason = open->bytes->ReadAt(open->position, buffer, capacity, got);
  open->position += got;
  return reason;
}

Reason ImageDrive::ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                          std::size_t& got) {
  got = 0;
  const OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  return open->bytes->ReadAt(offset, buffer, capacity, got);
}

Reason ImageDrive::Length(int file, std::uint64_t& length) {
  length = 0;
  const OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  length = open->bytes->File().Size();
  return 0;
}

Reason ImageDrive::Seek(int file, std::uint64_t offset) {
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  open->position = offset;
  return 0;
}

Reason ImageDrive::Close(int file) {
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  *open = OpenFile{};
  return 0;
}

// The rest of the run of the image that holds the file's next bytes; a
// packed or damaged file offers none, and its reads tell why.
bool ImageDrive::OfferExtent(int file, Extent& out) {
  const OpenFile* open = Kept(file);
  if (open == nullptr) return false;
  VolumeExtent extent;
  if (open->bytes->File().ExtentAt(open->position, extent) != 0 || extent.length == 0) return false;
  out = Extent{volume_->ImageFd(), extent.imageOffset, extent.length, false};
  return true;
}

void ImageDrive::Took(int file, std::uint64_t count) {
  if (OpenFile* open = Kept(file)) open->position += count;
}

Reason ImageDrive::Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) {
  out.clear();
  shared = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  const std::uint64_t size = open->bytes->File().Size();
  if (open->position < size) shared = std::min(count, size - open->position);
  if (shared > 0) out.push_back(Piece{open->bytes, open->position, shared});
  open->position += shared;
  return 0;
}

}  // namespace platform
