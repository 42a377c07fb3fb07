#pragma once
// The inside of DosFs, shared by its files: the drives' root folders, the
// emulated current directories, the open files, the name tables, and the
// way from a DOS path to a host name.
//
// A name is resolved in one of two ways. Normally its host spelling comes
// from the name tables and the kernel opens the whole path below the
// drive's root in one confined lookup (confined_open.h), so every step is
// checked by the kernel at the moment of the call. Where the kernel refuses
// (a link on the way, which may lead out), where it lacks that lookup, or
// when VLINSTAL_RESOLVE=walk is set at start, the path is walked one folder
// descriptor at a time, links read and followed only while they stay inside
// a mapped folder (dos_fs_walk.cpp). Either way no DOS path leads outside
// the mapped folders.

#include <sys/stat.h>
#include <sys/types.h>

#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "platform/name_cache.h"
#include "platform/write_behind.h"

namespace platform {

// A host descriptor closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

using Kind = NameCache::Kind;

// What a resolution is for.
struct Lookup {
  bool followLast = true;  // a link as the last name is followed (opening), or taken as itself (renaming, making)
  bool mustExist = false;  // a last name the tables lack is unexpected: its folder is listed again once
  bool dosNames = false;   // Resolved::dosNames is wanted (changing directory)
  bool walk = false;       // the descriptor walk, whatever the kernel offers
};

// Where a DOS path leads: the host path of its last name, and how to reach it.
struct Resolved {
  int drive = 0;                  // the DOS drive the path names
  int hostDrive = 0;              // the drive whose folder holds the result (links may lead across)
  Device device = Device::kNone;  // a device name: nothing else is set
  std::string path;               // the host path of the last name; the drive's folder for its root
  std::size_t leafStart = 0;      // where the last name starts in path; 0 for a drive's root
  std::string leafKey;            // the last name's upper-cased DOS form, for the name tables
  bool exists = false;
  Kind kind = Kind::kUnknown;     // of the last name when it exists
  // Kernel mode: Name() is the path below the drive's root, opened by the
  // confined lookup from at (the root, not owned). Walk mode: Name() is the
  // last name, opened from folder, the descriptor the walk reached.
  bool beneath = false;
  int at = -1;
  std::size_t nameStart = 0;
  UniqueFd folder;                       // walk mode; kernel mode opens it when asked (FolderOf)
  std::vector<std::string> dosNames;     // from the drive's root, spelled as found (when asked)
  NameCache::Folder* table = nullptr;    // the table of the holding folder, while tableGeneration holds
  std::uint64_t tableGeneration = 0;

  bool IsRoot() const { return leafStart == 0; }
  const char* Name() const { return IsRoot() ? "." : path.c_str() + nameStart; }
  const char* Leaf() const { return path.c_str() + leafStart; }
  std::string_view FolderPath() const;
};

struct DosFs::Impl {
  DriveTable drives;
  std::array<UniqueFd, kDriveCount> roots;  // O_PATH descriptors of the mapped folders
  CurrentDirs currentDirs;
  NameCache names;
  bool kernelLookup = true;  // the kernel's confined lookup is offered and not switched off
  struct OpenFile {
    bool open = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool reader = false;  // opened for reading only (the script, the pack)
    off_t appendedFrom = -1;  // opened for appending: the length it had, for cutting back a failed write
  };
  std::vector<OpenFile> open;  // by descriptor
  std::bitset<kDriveCount> changed;  // drives written to since the last flush
  std::unique_ptr<std::uint8_t[]> copyBuffer;  // one for the whole run, made at the first copy that needs it
  WriteBehind writeBehind;
  // Bytes written to a drive that no write-back hint covers.
  void Wrote(int drive, std::uint64_t bytes) {
    writeBehind.Wrote(drive, roots[static_cast<std::size_t>(drive)].Get(), bytes);
  }

  // Resolves a DOS path. Fails with 3 (unmapped drive, refused name, missing
  // folder on the way) or 5 (a link leading outside every mapped folder).
  DosError Resolve(int currentDrive, std::string_view name, const Lookup& lookup, Resolved& out);

  // How an operation tries again after a host call on a resolved name failed
  // with reason: the descriptor walk when the kernel refused the confined
  // lookup (EXDEV, ELOOP); the folders on the way listed again, once, when
  // the kernel disagreed with the tables (ENOENT, ENOTDIR, EEXIST).
  struct Attempt {
    bool walk = false;
    bool relisted = false;
    Lookup For(Lookup lookup) const {
      lookup.walk = lookup.walk || walk;
      return lookup;
    }
  };
  bool TryAgain(int reason, const Resolved& where, Attempt& attempt);
  // Forgets the tables of the drives the result lies on: they list again.
  void ForgetTablesOf(const Resolved& where);

  // The descriptor of the folder holding the last name: the walk's, or
  // opened now by the confined lookup; -1 with errno when it cannot be had.
  int FolderOf(Resolved& where);
  // The name table of that folder, when it is known.
  NameCache::Folder* TableOf(const Resolved& where);
  // Opens the last name itself (never following a link there).
  static int OpenName(const Resolved& where, int flags, unsigned mode = 0);

  // The table of a folder reached in kernel mode, listed now when unknown.
  NameCache::Folder* KernelTable(int drive, std::string_view path);

  // Remembers a host descriptor this DosFs opened (info: its fstat, needed
  // for readers), for Create's check and for closing at the end of the run.
  void Track(int fd, const struct stat& info, bool reader);
  // Forgets a descriptor on its close; false when this DosFs did not open it.
  bool Untrack(int fd);
  bool OpenForReading(dev_t dev, ino_t ino) const;

  // The last folder part of a path resolved in kernel mode, kept while the
  // tables have not changed, so that a run writing thousands of files into
  // one folder finds its way there once.
  struct FolderMemo {
    int drive = -1;
    std::vector<std::string> asked;  // the folders' DOS names as the path gave them
    std::string path;                // the host path they led to
    NameCache::Folder* table = nullptr;
    std::uint64_t generation = 0;
  };
  FolderMemo memo;
  DosPath scratch;  // the parsed path, its storage kept from call to call
};

// The descriptor walk (dos_fs_walk.cpp).
DosError WalkPath(DosFs::Impl& impl, const DosPath& path, const Lookup& lookup, Resolved& out);

// The kind of a host file's mode.
Kind KindOfMode(mode_t mode);

// folder/name, for host paths.
std::string JoinPath(std::string_view folder, std::string_view name);

// One end of a rename as the lookup found it, on the drives or in a dry run.
struct RenameEnd {
  int drive = 0;
  bool deviceOrRoot = false;
  bool exists = false;
};
// Why a rename between these two ends is refused, in the order the refusals
// are told (another drive, a device or a root, the old name missing, the
// new one there already); kOk when it may go ahead.
DosError RenameRefusal(const RenameEnd& from, const RenameEnd& to);

}  // namespace platform
