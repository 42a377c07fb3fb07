#pragma once
// The stand-in DOS file system: the DOS layer over drives of any kind
// (drive.h). It takes DOS paths apart as DOS does (drive, current directory,
// '.', '..' never above the root), tells the device names, and applies every
// rule of the DOS file operations in one order, whatever the drive: what a
// create, an append, a rename or a make-directory refuses and with which DOS
// failure code, the hard-link rule, the refusal to write a file the run is
// reading. The drives find, open and change names: host folders
// (host_folder_drive.h), and recordings that keep every change in memory
// over another drive (recording_drive.h). Nothing here prompts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/drive.h"
#include "platform/drive_letters.h"
#include "platform/drive_table.h"
#include "platform/refusal.h"

namespace platform {

enum class Device : std::uint8_t { kNone, kNul, kCon, kAux, kPrn, kCom, kLpt };

// What CON and the empty file name read and write: the machine's screen and
// keyboard. Writing goes to the screen by the console's teletype rules and may
// end the process (a pending Ctrl-Break); reading gives the raw bytes of the
// standard input that follow the last keystroke read, 0 at the end.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual void ConsoleWrite(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual std::size_t ConsoleRead(std::uint8_t* buffer, std::size_t capacity) = 0;
  // While the file system is busy for long (between the pieces of a large
  // copy, while it waits for a lock): the picture and the signals are served
  // as after a write to the screen.
  virtual void ServeWhileBusy() {}
};

// An open file: the run's entry for a file of a drive, or a device.
struct DosHandle {
  int slot = -1;  // the run's open file, for disk files
  int file = -1;  // its drive's own number of it
  Device device = Device::kNone;
  int drive = -1;  // 0 = A:, for disk files
  bool readable = false;
  bool writable = false;
  bool IsOpen() const { return slot >= 0 || device != Device::kNone; }
  bool IsDevice() const { return device != Device::kNone; }
};

// Where a run starts: the current drive and its current directory (DOS
// names from its root).
struct DosStart {
  int drive = 0;
  std::vector<std::string> dir;
};

class DosFs {
 public:
  // Over host folders: sets up the drives of the table, and the current
  // drive and directories from the host's current directory (StartOnHost).
  // Returns nothing, with a message in error, when a folder cannot be opened
  // or hostCwd lies on no drive or has no valid DOS form.
  static std::unique_ptr<DosFs> Start(const DriveTable& drives, const std::string& hostCwd, std::string& error);
  // Over drives of any kind; every other drive's current directory is its root.
  static std::unique_ptr<DosFs> Over(DriveSet drives, DosStart start);
  // The current drive is the drive whose folder holds the host's current
  // directory (longest match), its DOS current directory the rest of that
  // path; nothing, with a message, when there is none or its DOS form is no
  // valid DOS path.
  static std::optional<DosStart> StartOnHost(const DriveTable& drives, const std::string& hostCwd, std::string& error);

  DosFs(const DosFs&) = delete;
  DosFs& operator=(const DosFs&) = delete;
  ~DosFs();

  void AttachConsole(ConsoleDevice* console) { console_ = console; }
  // Lets the machine serve its picture and signals during long work.
  void ServeWhileBusy() {
    if (console_ != nullptr) console_->ServeWhileBusy();
  }

  // Files. Names are DOS paths in CP437 bytes, already cut by the caller.
  DosError OpenRead(std::string_view name, DosHandle& out);
  DosError Create(std::string_view name, DosHandle& out);      // new, or cut to 0; refuses (5) a file open for reading
  DosError OpenAppend(std::string_view name, DosHandle& out);  // existing file, read/write, at its end after the byte 26 cut
  DosError OpenConsole(DosHandle& out);                        // the empty name: CON
  // Reads up to capacity bytes; got is 0 at the end of the file.
  DosError Read(DosHandle& file, std::uint8_t* buffer, std::size_t capacity, std::size_t& got);
  // Writes all bytes or fails: 101 when the disk took fewer, 150 write-protected, 152 for a device with nothing attached.
  DosError Write(DosHandle& file, const std::uint8_t* bytes, std::size_t count);
  // Moves count bytes from one open file to another as fast as the drives
  // allow (the kernel's file-to-file copy where it can); copied tells how
  // many arrived. Stops early at the end of the source without failure.
  DosError Copy(DosHandle& from, DosHandle& to, std::uint64_t count, std::uint64_t& copied);
  // Whether reads of an open file come from blocks read ahead of them, so
  // that a small read costs no host call.
  bool ReadsAhead(const DosHandle& file) const;
  DosError Close(DosHandle& file);
  // The length of an open disk file.
  DosError Length(const DosHandle& file, std::uint64_t& length);

  // Renames within a drive; never replaces an existing file (any spelling).
  DosError Rename(std::string_view oldName, std::string_view newName);

  // Directories.
  DosError MakeDir(std::string_view name);    // 5 when the name exists in any spelling
  DosError ChangeDir(std::string_view name);  // a drive in the name is resolved, not selected
  // Whether the name is an existing directory; no current directory moves,
  // and no length limit of a current directory applies.
  bool IsDirectory(std::string_view name);
  DosError SelectDrive(char letter);          // 15 when unmapped
  // "X:\path" with no trailing backslash; "X:\" for the root.
  std::string CurrentDir() const;

  // Flushes every drive written to since the last call (one syncfs for each
  // file system of host folders).
  DosError SyncChangedDrives();

  // Why the last operation that failed was refused; a success leaves it.
  Refusal LastRefusal() const;

  // The host path a DOS name resolves to (for tests and tools); nothing when
  // it fails or the drive lies in no host folder.
  std::optional<std::string> HostPath(std::string_view name);

  // The inside, named here so that the files of the platform layer that
  // make it up can reach it; defined in dos_fs_impl.h.
  struct Impl;

 private:
  DosFs();
  std::unique_ptr<Impl> impl_;
  ConsoleDevice* console_ = nullptr;
  int currentDrive_ = kDriveC;
};

}  // namespace platform
