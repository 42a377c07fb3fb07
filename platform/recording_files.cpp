// A recording's open files: a file of the drive below, read there, or a file
// kept here, whose bytes are pieces.

#include <algorithm>
#include <cerrno>

#include "platform/recording_drive.h"

namespace platform {
namespace {

// What a copy from a source that keeps no pieces reads at a time.
constexpr std::size_t kCopyBlock = std::size_t{64} << 10;

}  // namespace

int RecordingDrive::NewFile(int below, std::shared_ptr<Node> node) {
  auto free = std::find_if(files_.begin(), files_.end(), [](const OpenFile& file) { return !file.open; });
  if (free == files_.end()) free = files_.insert(files_.end(), OpenFile{});
  *free = OpenFile{true, below, std::move(node), 0};
  return static_cast<int>(free - files_.begin());
}

RecordingDrive::OpenFile* RecordingDrive::Kept(int file) {
  const auto index = static_cast<std::size_t>(file);
  if (file < 0 || index >= files_.size() || !files_[index].open) return nullptr;
  return &files_[index];
}

Reason RecordingDrive::OpenBelow(const Entry& entry, int spot, int& file, Facts& facts) {
  Round round;
  for (;;) {
    Found found;
    if (const Reason reason = below_->Look(Path(entry.below), Wanted{.mustExist = true}, spot, round, found)) return reason;
    if (found.kind == Kind::kMissing) return ENOENT;
    const Reason reason = below_->Open(spot, Access::kRead, file, facts);
    if (reason != kLookAgain) return reason;
  }
}

Reason RecordingDrive::Open(int spot, Access access, int& file, Facts& facts) {
  Entry* entry = spots_[static_cast<std::size_t>(spot)].entry;
  if (entry == nullptr) return ENOENT;
  if (entry->node) {
    const Node& node = *entry->node;
    facts = Facts{Kind::kFile, node.links, node.id, node.contents.Size()};
    file = NewFile(-1, entry->node);
    return 0;
  }
  if (entry->folder || entry->kind == Kind::kFolder) return EISDIR;
  int below = -1;
  if (const Reason reason = OpenBelow(*entry, spot, below, facts)) return reason;
  if (access == Access::kRead || facts.kind != Kind::kFile) {
    file = NewFile(below, nullptr);
    return 0;
  }
  // A file of the drive below about to change is kept here from now on: its
  // bytes, its identity and its other names those it has below.
  auto node = std::make_shared<Node>();
  node->id = facts.id;
  node->links = facts.links;
  Pieces pieces;
  std::uint64_t shared = 0;
  Reason reason = below_->Share(below, facts.size, pieces, shared);
  if (reason == 0) node->contents.Put(0, pieces, shared);
  if (reason == ENOTSUP) {  // the drive below keeps no pieces: its bytes are read and kept here
    std::vector<std::uint8_t> block(kCopyBlock);
    std::size_t got = 1;
    while ((reason = below_->Read(below, block.data(), block.size(), got)) == 0 && got > 0)
      node->contents.Write(node->contents.Size(), block.data(), got);
  }
  below_->Close(below);
  if (reason != 0) return reason;
  entry->node = node;
  entry->kind = Kind::kFile;
  entry->below.clear();
  facts.size = node->contents.Size();
  file = NewFile(-1, std::move(node));
  return 0;
}

Reason RecordingDrive::Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  if (open->below >= 0) return below_->Read(open->below, buffer, capacity, got);
  const Reason reason = open->node->contents.ReadAt(open->position, buffer, capacity, got);
  open->position += got;
  return reason;
}

Reason RecordingDrive::ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                              std::size_t& got) {
  got = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  if (open->below >= 0) return below_->ReadAt(open->below, offset, buffer, capacity, got);
  return open->node->contents.ReadAt(offset, buffer, capacity, got);
}

Reason RecordingDrive::Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->node->contents.Write(open->position, bytes, count);
  open->position += count;
  written = count;
  return 0;
}

Reason RecordingDrive::Length(int file, std::uint64_t& length) {
  length = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  if (open->below >= 0) return below_->Length(open->below, length);
  length = open->node->contents.Size();
  return 0;
}

Reason RecordingDrive::Truncate(int file, std::uint64_t length) {
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->node->contents.Truncate(length);
  return 0;
}

Reason RecordingDrive::Seek(int file, std::uint64_t offset) {
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  if (open->below >= 0) return below_->Seek(open->below, offset);
  open->position = offset;
  return 0;
}

Reason RecordingDrive::Close(int file) {
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  const Reason reason = open->below >= 0 ? below_->Close(open->below) : 0;
  *open = OpenFile{};
  return reason;
}

bool RecordingDrive::OfferExtent(int file, Extent& out) {
  OpenFile* open = Kept(file);
  return open != nullptr && open->below >= 0 && below_->OfferExtent(open->below, out);
}

void RecordingDrive::Took(int file, std::uint64_t count) {
  OpenFile* open = Kept(file);
  if (open != nullptr && open->below >= 0) below_->Took(open->below, count);
}

Reason RecordingDrive::Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) {
  shared = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  if (open->below >= 0) return below_->Share(open->below, count, out, shared);
  const std::uint64_t size = open->node->contents.Size();
  shared = open->position < size ? std::min(count, size - open->position) : 0;
  open->node->contents.Slice(open->position, shared, out);
  open->position += shared;
  return 0;
}

// What a copy takes is kept as pieces of its source where the source keeps
// them (a pack of 1 GiB costs no memory), else read and kept here.
Reason RecordingDrive::CopyIn(int file, Drive& from, int fromFile, std::uint64_t count, std::uint64_t& copied,
                              bool& failedReading) {
  copied = 0;
  failedReading = false;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  Pieces pieces;
  std::uint64_t shared = 0;
  Reason reason = from.Share(fromFile, count, pieces, shared);
  if (reason == 0) {
    open->node->contents.Put(open->position, pieces, shared);
    open->position += shared;
    copied = shared;
    return 0;
  }
  if (reason != ENOTSUP) {
    failedReading = true;
    return reason;
  }
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyBlock)));
  while (copied < count) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - copied, block.size()));
    std::size_t got = 0;
    if ((reason = from.Read(fromFile, block.data(), want, got)) != 0) {
      failedReading = true;
      return reason;
    }
    if (got == 0) return 0;
    open->node->contents.Write(open->position, block.data(), got);
    open->position += got;
    copied += got;
  }
  return 0;
}

}  // namespace platform
