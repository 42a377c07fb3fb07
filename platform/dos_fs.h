#pragma once
// The stand-in DOS file system: drives over host folders, DOS paths resolved
// as DOS does (drive, current directory, '.', '..' never above the root),
// each name looked up case-insensitively in the host folder (exact spelling
// first), CP437 names stored as UTF-8 on the host, the device names, and DOS
// failure codes. Nothing here prompts and nothing here can reach outside the
// mapped folders.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/drive_letters.h"
#include "platform/drive_table.h"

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

// An open file: a host descriptor or a device.
struct DosHandle {
  int fd = -1;
  Device device = Device::kNone;
  int drive = -1;  // 0 = A:, for disk files
  bool readable = false;
  bool writable = false;
  bool IsOpen() const { return fd >= 0 || device != Device::kNone; }
  bool IsDevice() const { return device != Device::kNone; }
};

class DosFs {
 public:
  // Sets up the drives and the current drive and directories from the host's
  // current directory: the current drive is the drive whose folder holds it
  // (longest match), its DOS current directory the rest of that path, every
  // other drive's its root. Returns nothing, with a message in error, when
  // hostCwd lies on no drive or its DOS form is no valid DOS path.
  static std::unique_ptr<DosFs> Start(DriveTable drives, const std::string& hostCwd, std::string& error);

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
  // Moves count bytes from one open file to another as fast as the host
  // allows (the kernel's file-to-file copy where it can); copied tells how
  // many arrived. Stops early at the end of the source without failure.
  DosError Copy(DosHandle& from, DosHandle& to, std::uint64_t count, std::uint64_t& copied);
  DosError Close(DosHandle& file);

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

  // Flushes every drive written to since the last call (one syncfs each).
  DosError SyncChangedDrives();

  // The host path a DOS name resolves to (for tests and tools); nothing when it fails.
  std::optional<std::string> HostPath(std::string_view name);

  // From now on nothing reaches the drives: the folders made, the files
  // created and written, the renames and the appends are kept in memory and
  // seen by every later call as if done, while reads still come from the
  // drives. For a tool that learns what a run would do by running it.
  void DiscardWrites();

  // The inside, named here so that the files of the platform layer that
  // make it up can reach it; defined in dos_fs_impl.h.
  struct Impl;

 private:
  DosFs() = default;
  std::unique_ptr<Impl> impl_;
  // The writes kept aside (dos_fs_dry_run.cpp); empty while writes are real.
  struct DryRun;
  struct DryPlace;
  std::shared_ptr<DryRun> dryRun_;
  DosError DryLook(std::string_view name, bool followLast, DryPlace& out);
  bool DryOwns(const DosHandle& file) const;
  DosError DryCreate(std::string_view name, bool append, DosHandle& out);
  DosError DryCopy(DosHandle& from, std::uint64_t count, std::uint64_t& copied);
  DosError DryClose(DosHandle& file);
  DosError DryRename(std::string_view oldName, std::string_view newName);
  DosError DryMakeDir(std::string_view name);
  bool DryIsDirectory(std::string_view name);
  ConsoleDevice* console_ = nullptr;
  int currentDrive_ = kDriveC;
};

}  // namespace platform
