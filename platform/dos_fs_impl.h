#pragma once
// The inside of the DOS layer, shared by its files: the drives, the current
// directories, the run's open files, and the steps every operation takes
// before it asks a drive (the path taken apart, the drive found, the name
// looked up).

#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/dos_path.h"
#include "platform/drive.h"
#include "platform/read_ahead.h"

namespace platform {

struct DosFs::Impl {
  DriveSet drives;
  CurrentDirs currentDirs;
  DosPath scratch;  // the parsed path, its storage kept from call to call
  Refusal lastRefusal = Refusal::kNone;

  // The run's open files, by handle slot, as DOS keeps its file table.
  struct OpenFile {
    bool open = false;
    int drive = 0;
    int file = -1;  // the drive's own number
    FileId id;      // of a file opened for reading or appending
    bool reader = false;  // opened for reading only (the script, the pack)
    // Opened for appending: where the append began (the length after the
    // cut at the end mark), and the bytes that cut took off.
    std::int64_t appendedFrom = -1;
    std::string cutOff;
    std::unique_ptr<ReadAhead> ahead;  // a reader's bytes read ahead, where its drive wants that
  };
  std::vector<OpenFile> open;
  std::bitset<kDriveCount> written;  // drives changed since the last flush
  std::unique_ptr<std::uint8_t[]> deviceBuffer;  // for copies to or from a device, made when one comes

  bool Mapped(int drive) const {
    return drive >= 0 && drive < kDriveCount && drives[static_cast<std::size_t>(drive)] != nullptr;
  }
  Drive& DriveAt(int drive) { return *drives[static_cast<std::size_t>(drive)]; }

  // The failure code of an operation, with why it failed kept.
  DosError Refuse(Refusal why, DosError code) {
    lastRefusal = why;
    return code;
  }
  // The same for a drive's reason; otherwise: the code for a reason of the
  // host with no closer DOS meaning.
  DosError RefuseFor(Reason reason, DosError otherwise);

  // A name taken apart and looked up: what an operation needs before it
  // acts on a drive.
  struct Place {
    int drive = 0;
    Device device = Device::kNone;
    bool root = false;
    Drive::Kind kind = Drive::Kind::kMissing;  // of the last name, for a name on a drive
    std::vector<std::string> spelled;           // when asked for
    std::string key;                            // the place, when asked for (PlaceKey)
    bool Exists() const { return kind != Drive::Kind::kMissing; }
    bool DeviceOrRoot() const { return device != Device::kNone || root; }
  };
  // Parses a name (3 for a byte DOS refuses, an unmapped drive) and, unless
  // it is a device or a root, looks it up into a spot of its drive; keyed:
  // its place is wanted too.
  DosError Find(int currentDrive, std::string_view name, const Drive::Wanted& wanted, int spot, Drive::Round& round,
                Place& out, bool keyed = false);

  // A new entry of the table for a file a drive opened.
  DosHandle Opened(int drive, int file, bool readable, bool writable);
  OpenFile* Entry(const DosHandle& handle);
  const OpenFile* Entry(const DosHandle& handle) const;
  bool OpenForReading(const FileId& id) const;
  // The run is about to change the bytes of a file: readers of it give back
  // what they read ahead, so that they read it as it will be.
  void DropReadAheadsOf(const FileId& id);
};

// Why a rename between two places is refused, in the order the refusals are
// told (another drive, a device or a root, the old name missing, the new one
// there already, a folder into itself); kNone when it may go ahead. The
// places must be keyed.
Refusal RenameRefusal(const DosFs::Impl::Place& from, const DosFs::Impl::Place& to);

// A device's open handle.
DosHandle DeviceHandle(Device device);

}  // namespace platform
