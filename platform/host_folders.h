#pragma once
// The host folders that stand for drives, and what the drives over them
// share: the folders' roots, the name tables, the open descriptors, the one
// copy buffer, the file systems written to with the write-behind and the
// flush, and the way from a path of DOS names to a host name. One drive object per letter stands over them
// (host_folder_drive.h); they share this so that a link may lead from one
// drive's folder into another's, and one flush serves them all.
//
// A name is resolved in one of two ways. Normally its host spelling comes
// from the name tables and the kernel opens the whole path below the
// drive's root in one confined lookup (confined_open.h), so every step is
// checked by the kernel at the moment of the call, and what it finds lies on
// the file system of the drive's folder. Where the kernel refuses (a link on
// the way, which may lead out; a mount point), where it lacks that lookup, or
// when VLINSTAL_RESOLVE=walk is set at start, the path is walked one folder
// descriptor at a time, links read and followed only while they stay inside
// a mapped folder (host_folder_walk.cpp). Either way no DOS path leads
// outside the mapped folders.
//
// Failures are reasons (errno values), as the drive interface answers.

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"
#include "platform/drive_table.h"
#include "platform/host_names.h"
#include "platform/name_cache.h"
#include "platform/unique_fd.h"
#include "platform/write_behind.h"
#include "platform/written_file_systems.h"

namespace platform {

using Kind = NameCache::Kind;

// What a resolution is for.
struct Lookup {
  bool followLast = true;  // a link as the last name is followed (opening), or taken as itself (renaming, making)
  bool mustExist = false;  // a last name the tables lack is unexpected: its folder is listed again once
  bool dosNames = false;   // Resolved::dosNames is wanted (changing directory)
  bool walk = false;       // the descriptor walk, whatever the kernel offers
};

// Where a path leads: the host path of its last name, and how to reach it.
struct Resolved {
  int drive = 0;                  // the drive the path names
  int hostDrive = 0;              // the drive whose folder holds the result (links may lead across)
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

  // Back to nothing found on a drive, the storage of the texts kept for the
  // next lookup.
  void Reset(int onDrive);
  bool IsRoot() const { return leafStart == 0; }
  const char* Name() const { return IsRoot() ? "." : path.c_str() + nameStart; }
  const char* Leaf() const { return path.c_str() + leafStart; }
  std::string_view FolderPath() const;
};

// An open descriptor's bytes, kept for pieces that refer to them: the
// descriptor is closed when the last of them goes.
class HostFileBytes final : public ByteSource {
 public:
  explicit HostFileBytes(int fd) : fd_(fd) {}
  ~HostFileBytes() override;
  int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got) const override;

 private:
  int fd_;
};

struct HostFolders {
  // Opens the folders of a table; nothing, with a message, when one cannot be.
  static std::shared_ptr<HostFolders> Open(const DriveTable& table, std::string& error);
  HostFolders() = default;
  HostFolders(const HostFolders&) = delete;
  HostFolders& operator=(const HostFolders&) = delete;
  ~HostFolders();  // closes the descriptors still open

  DriveTable drives;
  std::array<UniqueFd, kDriveCount> roots;  // O_PATH descriptors of the mapped folders
  std::array<dev_t, kDriveCount> rootDevices{};  // the devices of their file systems
  NameCache names;
  bool kernelLookup = true;  // the kernel's confined lookup is offered and not switched off
  struct OpenFile {
    bool open = false;
    int fileSystem = -1;                    // of fileSystems, for a file open for writing
    bool locked = false;                    // its exclusive lock taken
    std::shared_ptr<HostFileBytes> shared;  // its bytes, once pieces refer to them (they close it)
  };
  std::vector<OpenFile> files;  // by descriptor
  std::unique_ptr<std::uint8_t[]> copyBuffer;  // one for the whole run, made at the first copy that needs it
  // Before writeBehind, whose thread borrows their descriptors until it ends.
  WrittenFileSystems fileSystems;
  WriteBehind writeBehind;
  // Bytes written to a file system that no write-back hint covers.
  void Wrote(int fileSystem, std::uint64_t bytes) {
    if (fileSystem >= 0) writeBehind.Wrote(fileSystem, fileSystems.Descriptor(fileSystem), bytes);
  }
  // A name the run made: in its folder's table, counted towards its file
  // system's flush; own: the file made, open. Its file system's number.
  int Made(Resolved& where, NameCache::Kind kind, int own = -1);
  // The file system a change at a resolved name lands on: that of the folder
  // holding the last name. Kept from now on: before the run's first change
  // there, a descriptor on it is kept for its flush: own (a file the run has
  // just opened there), else the name itself when nameItself (a file or
  // folder that is there), else the folder holding it. In kernel mode the
  // name lies on the drive folder's file system, since the confined lookup
  // crosses no mount point; the walk's folder is asked.
  int FileSystemAt(Resolved& where, int own, bool nameItself) {
    const dev_t root = rootDevices[static_cast<std::size_t>(where.hostDrive)];
    const dev_t device = where.beneath || !where.folder.Valid() ? root : DeviceOfFolder(where.folder.Get(), root);
    const int kept = fileSystems.Kept(device);
    return kept >= 0 ? kept : KeepFileSystem(device, where, own, nameItself);
  }
  // The file system of a file opened for writing, from its device; kept
  // from now on, as above.
  int FileSystemOfFile(dev_t device, int fd);
  int KeepFileSystem(dev_t device, Resolved& where, int own, bool nameItself);
  // The device of the folder a walk reached; otherwise when it cannot be had.
  static dev_t DeviceOfFolder(int folder, dev_t otherwise);
  void Track(int fd, int fileSystem);
  // The file system an open descriptor lies on; -1 for one open for reading.
  int FileSystemOf(int fd) const { return files[static_cast<std::size_t>(fd)].fileSystem; }
  // Closes a descriptor, or lets its shared bytes keep it; the host's
  // reason (EBADF for one that is none of ours).
  Reason Untrack(int fd);

  // Resolves a path of DOS names on a drive. Fails with ENOTDIR (a folder
  // on the way missing or no folder) or EACCES (a link leading outside
  // every mapped folder), or the host's reason.
  Reason Resolve(int drive, Drive::Names names, const Lookup& lookup, Resolved& out);

  // How an operation tries again after a host call on a resolved name
  // failed with reason: the descriptor walk when the kernel refused the
  // confined lookup (EXDEV, ELOOP); the folders on the way listed again,
  // once, when the kernel disagreed with the tables (ENOENT, ENOTDIR,
  // EEXIST). Kept in the round of the operation.
  static constexpr std::uint8_t kWalk = 1;
  static constexpr std::uint8_t kRelisted = 2;
  bool TryAgain(int reason, const Resolved& where, Drive::Round& round);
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

  // Flushes every file system written to since the last call (one syncfs
  // each), with a failure that a flush in the background met.
  Reason Flush();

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
};

// The descriptor walk (host_folder_walk.cpp).
Reason WalkPath(HostFolders& host, int drive, Drive::Names names, const Lookup& lookup, Resolved& out);

// The kind of a host file's mode.
Kind KindOfMode(mode_t mode);

// folder/name, for host paths.
std::string JoinPath(std::string_view folder, std::string_view name);

// Reads up to count bytes at offset; 0, or the host's reason.
Reason ReadAtOffset(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& got);

// Writes everything or tells how far it got: a write that takes nothing is
// the disk full (ENOSPC). Two parts go as one write, the first in front.
Reason WriteAllTo(int fd, std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                  std::size_t& written);

}  // namespace platform
