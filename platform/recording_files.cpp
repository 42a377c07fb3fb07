// A recording's open files: files kept here, whose bytes are pieces.

#include <algorithm>
#include <cerrno>

#include "platform/recording_drive.h"

namespace platform {
namespace {

// What a copy from a source that keeps no pieces reads at a time.
constexpr std::size_t kCopyBlock = std::size_t{64} << 10;

}  // namespace

int RecordingDrive::NewFile(std::shared_ptr<Node> node) {
  std::size_t slot = 0;
  while (slot < files_.size() && files_[slot].open) ++slot;
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = OpenFile{true, std::move(node), 0};
  return static_cast<int>(slot);
}

RecordingDrive::OpenFile* RecordingDrive::Kept(int file) {
  const auto index = static_cast<std::size_t>(file);
  if (file < 0 || index >= files_.size() || !files_[index].open) return nullptr;
  return &files_[index];
}

// A file of the drive below, kept here from now on: its bytes those below
// (as pieces of the file held open there, or read when the drive below
// keeps no pieces), its identity and its other names its own below. Another
// name of a file already kept leads to the same.
Reason RecordingDrive::OpenBelow(const Entry& entry, int spot, Facts& facts, std::shared_ptr<Node>& out) {
  Round round;
  int file = -1;
  for (;;) {
    Found found;
    if (const Reason reason = below_->Look(Path(entry.below), Wanted{.mustExist = true}, spot, round, found))
      return reason;
    if (found.kind == Kind::kMissing) return ENOENT;
    const Reason reason = below_->Open(spot, Access::kRead, file, facts);
    if (reason == 0) break;
    if (reason != kLookAgain) return reason;
  }
  const auto id = std::make_pair(facts.id.device, facts.id.file);
  if (facts.kind != Kind::kFile || belowById_.contains(id)) {
    below_->Close(file);
    if (facts.kind == Kind::kFile) out = belowById_[id];
    return 0;
  }
  auto node = std::make_shared<Node>();
  node->id = facts.id;
  node->links = facts.links;
  Pieces pieces;
  std::uint64_t shared = 0;
  Reason reason = below_->Share(file, facts.size, pieces, shared);
  if (reason == 0) node->contents.Put(0, pieces, shared);
  // Pieces are read when they are; an empty file has none, so its first
  // read is made now.
  if (reason == 0 && facts.size == 0) {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    node->readFailure = below_->Read(file, &byte, 1, got);
  }
  if (reason == ENOTSUP) {
    std::vector<std::uint8_t> block(kCopyBlock);
    std::size_t got = 1;
    while ((reason = below_->Read(file, block.data(), block.size(), got)) == 0 && got > 0)
      node->contents.Write(node->contents.Size(), block.data(), got);
  }
  below_->Close(file);
  if (reason != 0) return reason;
  belowById_[id] = node;
  out = std::move(node);
  return 0;
}

Reason RecordingDrive::Open(int spot, Access access, int& file, Facts& facts) {
  Entry* entry = spots_[static_cast<std::size_t>(spot)].entry;
  if (entry == nullptr) return ENOENT;
  if (entry->folder || entry->kind == Kind::kFolder) return EISDIR;
  if (!entry->node) {
    std::shared_ptr<Node> node;
    if (const Reason reason = OpenBelow(*entry, spot, facts, node)) return reason;
    if (!node) {  // no file: the DOS layer closes it
      file = NewFile(nullptr);
      return 0;
    }
    entry->node = std::move(node);
    entry->kind = Kind::kFile;
    entry->below.clear();
  }
  Node& node = *entry->node;
  if (access == Access::kWrite) node.readFailure = 0;  // opened to be created anew
  facts = Facts{Kind::kFile, node.links, node.id, node.contents.Size()};
  file = NewFile(entry->node);
  return 0;
}

Reason RecordingDrive::Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  if (open->node->readFailure != 0) return open->node->readFailure;
  const Reason reason = open->node->contents.ReadAt(open->position, buffer, capacity, got);
  open->position += got;
  return reason;
}

Reason RecordingDrive::ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                              std::size_t& got) {
  got = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  if (open->node->readFailure != 0) return open->node->readFailure;
  return open->node->contents.ReadAt(offset, buffer, capacity, got);
}

Reason RecordingDrive::Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->node->readFailure = 0;
  open->node->contents.Write(open->position, bytes, count);
  open->position += count;
  written = count;
  return 0;
}

Reason RecordingDrive::Length(int file, std::uint64_t& length) {
  length = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  length = open->node->contents.Size();
  return 0;
}

Reason RecordingDrive::Truncate(int file, std::uint64_t length) {
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->node->readFailure = 0;
  open->node->contents.Truncate(length);
  return 0;
}

Reason RecordingDrive::Seek(int file, std::uint64_t offset) {
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->position = offset;
  return 0;
}

Reason RecordingDrive::Close(int file) {
  OpenFile* open = Kept(file);
  if (open == nullptr) return EBADF;
  *open = OpenFile{};
  return 0;
}

Reason RecordingDrive::Share(int file, std::uint64_t count, Pieces& out, std::uint64_t& shared) {
  shared = 0;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  if (open->node->readFailure != 0) return open->node->readFailure;
  const std::uint64_t size = open->node->contents.Size();
  shared = open->position < size ? std::min(count, size - open->position) : 0;
  open->node->contents.Slice(open->position, shared, out);
  open->position += shared;
  return 0;
}

// What a copy takes is kept as pieces of its source where the source keeps
// them (a pack of 1 GiB costs no memory), else read and kept here, as are
// the bytes given read already.
Reason RecordingDrive::CopyIn(int file, std::span<const std::uint8_t> first, Drive& from, int fromFile,
                              std::uint64_t count, std::uint64_t& copied, bool& failedReading) {
  copied = 0;
  failedReading = false;
  OpenFile* open = Kept(file);
  if (open == nullptr || !open->node) return EBADF;
  open->node->contents.Write(open->position, first.data(), first.size());
  open->position += first.size();
  copied = first.size();
  if (copied == count) return 0;
  Pieces pieces;
  std::uint64_t shared = 0;
  Reason reason = from.Share(fromFile, count - copied, pieces, shared);
  if (reason == 0) {
    if (shared > 0) open->node->readFailure = 0;
    open->node->contents.Put(open->position, pieces, shared);
    open->position += shared;
    copied += shared;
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
    open->node->readFailure = 0;
    open->node->contents.Write(open->position, block.data(), got);
    open->position += got;
    copied += got;
  }
  return 0;
}

}  // namespace platform
