#pragma once
// The inside of DosFs, shared by its files: the drives' root folders, the
// emulated current directories, the open files, and the walk from a DOS path
// to a host folder descriptor and name. Every step of that walk is taken
// relative to a folder descriptor with links never followed by the host, so
// no DOS path can lead outside the mapped folders.

#include <sys/stat.h>
#include <sys/types.h>

#include <bitset>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/dos_fs.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "platform/folder_walks.h"
#include "platform/name_cache.h"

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
  int Release() { return std::exchange(fd_, -1); }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Where a DOS path leads: the host folder that holds its last name, and that
// name as it is on the host (the spelling found, or as written when new).
struct Resolved {
  int drive = 0;                      // the DOS drive the path names
  int hostDrive = 0;                  // the drive whose folder holds the result (links may lead across)
  Device device = Device::kNone;      // a device name: nothing else is set
  std::vector<std::string> dosNames;  // from the drive's root, spelled as found on disk
  SharedFd folder;                    // O_PATH descriptor of the holding folder
  std::string folderPath;             // its host path
  std::string leaf;                   // "." when the path is a drive's root folder
  bool exists = false;
  struct stat info {};                // of the last name when it exists
  bool IsRoot() const { return leaf == "."; }
  std::string HostPath() const;
};

struct DosFs::Impl {
  DriveTable drives;
  std::array<UniqueFd, kDriveCount> roots;  // O_PATH descriptors of the mapped folders
  CurrentDirs currentDirs;
  NameCache names;
  FolderWalks walks;
  struct OpenFile {
    dev_t dev = 0;
    ino_t ino = 0;
    bool reader = false;  // opened for reading only (the script, the pack)
    off_t appendedFrom = -1;  // opened for appending: the length it had, for cutting back a failed write
  };
  std::unordered_map<int, OpenFile> open;
  std::bitset<kDriveCount> changed;  // drives written to since the last flush

  // Resolves a DOS path. followLast: a symbolic link as the last name is
  // followed (opening) or taken as itself (renaming it, making a folder).
  // Fails with 3 (unmapped drive, refused name, missing folder on the way)
  // or 5 (a link leading outside every mapped folder).
  DosError Resolve(int currentDrive, std::string_view name, bool followLast, Resolved& out);

  // Remembers a host descriptor this DosFs opened (info: its fstat), for
  // Create's check and for closing at the end of the run.
  void Track(int fd, const struct stat& info, bool reader);
  bool OpenForReading(dev_t dev, ino_t ino) const;
};

}  // namespace platform
