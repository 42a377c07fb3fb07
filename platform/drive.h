#pragma once
// What the DOS layer asks of a drive, in terms no host needs to share: paths
// as DOS names (CP437, from the drive's root), answers as reasons (0 for
// success, else the errno value that says why: ENOENT, ENOTDIR, EEXIST,
// EACCES, EROFS, ENOSPC, EBADMSG for damaged data, ...). The DOS layer
// (dos_fs.h) parses paths, tells devices, handles each drive's root and
// turns reasons into DOS codes; it applies the DOS rules in one order,
// whatever the drive. A drive only finds, opens, makes and changes.
//
// A lookup goes into one of the drive's two spots, and the changes that
// follow it (open, create, make a folder, remove, rename) act on the name
// looked up there, so that what the lookup found is not found again.
//
// Open files are numbers of the drive's own, as in DOS's file table.

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_pieces.h"
#include "platform/dos_limits.h"

namespace platform {

// The answer of a drive: 0, or the host's reason (an errno value).
using Reason = int;
// The drive's view of the name was out of date (it has looked again): the
// DOS layer goes round the operation once more, from its lookup.
inline constexpr Reason kLookAgain = -1;
// A rename failed half-way, and undoing it failed too: the file is under
// both names.
inline constexpr Reason kUnderBothNames = -2;

// Who a file is, comparable across drives: two names of one file have the
// same identity (on the host: its device and inode).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileId&) const = default;
};

class Drive {
 public:
  // What a name is. kLink only where the last name is taken as itself.
  enum class Kind : std::uint8_t { kMissing, kFile, kFolder, kLink, kOther };
  // A path: the names from the drive's root (never empty).
  using Names = std::span<const std::string_view>;
  static constexpr int kSpots = 2;

  struct Wanted {
    bool followLast = true;  // a link as the last name leads on (opening), or is taken as itself (renaming, making)
    bool mustExist = false;  // the last name is expected to be there (a drive may look harder before it says not)
    bool spelled = false;    // Found::spelled is wanted
  };
  // What a drive keeps from one round of an operation to the next after it
  // answered kLookAgain; its meaning is the drive's. Each DOS operation
  // starts with a fresh one and hands it to every lookup it makes.
  struct Round {
    std::uint8_t state = 0;
  };
  struct Found {
    Kind kind = Kind::kMissing;
    // When wanted: the names from the root as the drive spells them (a
    // missing last name as asked).
    std::vector<std::string> spelled;
  };
  enum class Access : std::uint8_t { kRead, kWrite, kReadWrite };
  // What an open tells of the file opened.
  struct Facts {
    Kind kind = Kind::kFile;  // kFile for a regular file
    std::uint64_t links = 1;
    FileId id;
    std::uint64_t size = 0;
  };
  struct Listed {
    std::string name;  // CP437, as the drive spells it
    Kind kind = Kind::kOther;
  };
  // An open file's next bytes as they lie in a host file, for a copy that
  // can move them without reading them: bytes [offset, offset + length) of
  // descriptor fd. atPosition: they start at the descriptor's own position,
  // which a copy through it moves on.
  struct Extent {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool atPosition = false;
  };

  Drive() = default;
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;
  virtual ~Drive() = default;

  // Names. Look finds a path case-insensitively (the rule of name_rule.h):
  // a folder on the way that is missing or no folder is ENOTDIR; a missing
  // last name is no failure (Found::kind kMissing).
  virtual Reason Look(Names names, const Wanted& wanted, int spot, Round& round, Found& out) = 0;
  // Confirms that the folder the spot found can be entered.
  virtual Reason CheckFolder(int spot) = 0;
  // The names of a folder (empty names: the root), in no particular order.
  virtual Reason List(Names folder, std::vector<Listed>& out) = 0;
  // Whether a name of this length could be made here.
  virtual bool HoldsName(std::string_view name) const = 0;
  // The host path a name leads to, where the drive lies in a host folder.
  virtual std::optional<std::string> HostPathOf(Names /*names*/) { return std::nullopt; }

  // Changes at the name a spot found.
  // Opens what is there (a link leading on); facts tell what was opened.
  virtual Reason Open(int spot, Access access, int& file, Facts& facts) = 0;
  // Makes a new, empty file where nothing is, open for writing.
  virtual Reason CreateExclusive(int spot, int& file) = 0;
  virtual Reason MakeFolder(int spot) = 0;
  virtual Reason Remove(int spot) = 0;
  // Moves the name of one spot to the other's place, never replacing;
  // a failure changes nothing, or is kUnderBothNames.
  virtual Reason Rename(int from, int to) = 0;

  // Open files. Read and Write move the file's position; Write writes all
  // or fails, written telling how many went.
  virtual Reason Read(int file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got) = 0;
  virtual Reason ReadAt(int file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                        std::size_t& got) = 0;
  virtual Reason Write(int file, const std::uint8_t* bytes, std::size_t count, std::size_t& written) = 0;
  virtual Reason Length(int file, std::uint64_t& length) = 0;
  virtual Reason Truncate(int file, std::uint64_t length) = 0;
  virtual Reason Seek(int file, std::uint64_t offset) = 0;
  // The file's exclusive lock, without waiting: EWOULDBLOCK while another
  // holds it. Held until the close.
  virtual Reason TryLock(int file) = 0;
  virtual Reason Close(int file) = 0;
  // A copy's source: the next bytes as a host extent, where they lie in one;
  // Took tells that a copy took count of them.
  virtual bool OfferExtent(int /*file*/, Extent& /*out*/) { return false; }
  virtual void Took(int /*file*/, std::uint64_t /*count*/) {}
  // The next count bytes (fewer at the end) as pieces that read them as
  // they are now, also after the file changes or is closed; the file moves
  // on past them. ENOTSUP where the drive keeps no such pieces.
  virtual Reason Share(int /*file*/, std::uint64_t /*count*/, Pieces& /*out*/, std::uint64_t& shared) {
    shared = 0;
    return ENOTSUP;
  }
  // Moves count bytes from another open file (of any drive) to this one, at
  // its position: first (at most count) are the source's next bytes, read
  // already, and the rest come from the source's own position; stops early
  // at the source's end. failedReading: the failure was the source's.
  virtual Reason CopyIn(int file, std::span<const std::uint8_t> first, Drive& from, int fromFile,
                        std::uint64_t count, std::uint64_t& copied, bool& failedReading) = 0;
  // Whether the DOS layer reads this drive's files opened for reading in
  // large blocks, ahead of the reads that ask for them, and hands the bytes
  // it holds to the copies that follow. A drive whose copies keep their
  // source by reference says no: bytes read ahead would reach them as
  // bytes to keep.
  virtual bool ReadAheadPays() const { return true; }

  // Makes what was written durable: what this drive and every drive of the
  // same flush group wrote since the last flush.
  virtual Reason Flush() = 0;
  // Drives that one flush serves together answer the same.
  virtual const void* FlushGroup() const { return this; }
};

// The drives of a run by letter (0 = A:); an empty place is an unmapped letter.
using DriveSet = std::array<std::shared_ptr<Drive>, kDriveCount>;

}  // namespace platform
