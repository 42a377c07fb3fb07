// Setting up the DOS layer: its drives, the current drive and directories.

#include <cerrno>
#include <cstring>

#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"
#include "platform/quoted.h"
#include "platform/real_path.h"
#include "platform/start_place.h"
#include "platform/table_drives.h"

namespace platform {

// Builds a DosFs and keeps its current place. Start turns the host directory into a drive and
// names through StartOnHost, then makes the drives with TableDrives, and Over joins the two; a
// failure at either step gives null. Afterwards currentDrive_ and the directory kept for each
// drive settle what a relative name means.
DosFs::DosFs() = default;

std::optional<DosStart> DosFs::StartOnHost(const DriveTable& drives, const std::string& hostCwd, std::string& error) {
  const auto real = RealPath(hostCwd);
  if (!real) {
    error = "the current directory " + Quoted(hostCwd) + " cannot be found (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string rest;
  const int drive = drives.DriveHolding(*real, rest);
  if (drive < 0) {
    error = "the current directory " + Quoted(hostCwd) +
            " lies on no folder drive of the drive table: map a drive to the package's folder, e.g. "
            "VLINSTAL_DRIVES=\"C=/srv/dos/c;D=.\", or name the package with --from";
    return std::nullopt;
  }
  auto names = DosNamesBelow(rest, "the current directory " + Quoted(hostCwd), error);
  if (!names) return std::nullopt;
  return DosStart{drive, std::move(*names)};
}

std::unique_ptr<DosFs> DosFs::Start(const DriveTable& drives, const std::string& hostCwd, std::string& error) {
  auto start = StartOnHost(drives, hostCwd, error);
  if (!start) return nullptr;
  auto set = TableDrives(drives, error);
  if (!set) return nullptr;
  return Over(std::move(*set), std::move(*start));
}

std::unique_ptr<DosFs> DosFs::Over(DriveSet drives, DosStart start) {
  std::unique_ptr<DosFs> fs(new DosFs());
  fs->impl_ = std::make_unique<Impl>();
  fs->impl_->drives = std::move(drives);
  // start.drive is used as an index unchecked, so it must lie within 0 to 25. The other drives
  // keep an empty list, which means they begin at their root.
  fs->impl_->currentDirs[static_cast<std::size_t>(start.drive)] = std::move(start.dir);
  fs->currentDrive_ = start.drive;
  return fs;
}

DosFs::~DosFs() {
  // The files are closed in the destructor's body, while impl_ still holds the drives that own
  // their numbers. What Close answers is dropped.
  if (!impl_) return;
  for (const Impl::OpenFile& file : impl_->open)
    if (file.open) impl_->DriveAt(file.drive).Close(file.file);
}

std::string DosFs::CurrentDir() const {
  std::string text{LetterOfDrive(currentDrive_), ':', '\\'};
  const auto& names = impl_->currentDirs[static_cast<std::size_t>(currentDrive_)];
  // The text already ends in a separator, so one is added only between names: no names give the
  // bare root, GAMES and X give C:\GAMES\X.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += '\\';
    text += names[i];
  }
  return text;
}

DosError DosFs::SelectDrive(char letter) {
  const int drive = DriveOfLetter(letter);
  // A refused letter leaves the current drive as it was. Selecting a drive does not touch its
  // directory, so coming back to it finds the same place.
  if (!impl_->Mapped(drive)) return impl_->Refuse(Refusal::kNoDrive, dos::kInvalidDrive);
  currentDrive_ = drive;
  return dos::kOk;
}

Refusal DosFs::LastRefusal() const { return impl_->lastRefusal; }

std::optional<std::string> DosFs::HostPath(std::string_view name) {
  DosPath& path = impl_->scratch;
  // Unlike Find, this gives up without recording a refusal, so LastRefusal still tells of an
  // earlier operation.
  if (ParseDosPath(name, currentDrive_, impl_->currentDirs, path) != dos::kOk || !impl_->Mapped(path.drive) ||
      path.device != Device::kNone)
    return std::nullopt;
  return impl_->DriveAt(path.drive).HostPathOf(path.names);
}

}  // namespace platform
