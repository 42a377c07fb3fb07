// Setting up the DOS layer: its drives, the current drive and directories.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"
#include "platform/host_folder_drive.h"
#include "platform/quoted.h"
#include "platform/real_path.h"

namespace platform {
namespace {

bool NameDosTakes(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return RefusedInName(static_cast<std::uint8_t>(c)) || c == '\\' || c == ':';
  });
}

// The DOS names of the part of the current directory below its drive's folder.
std::optional<std::vector<std::string>> DosNamesOf(const std::string& rest, const std::string& hostCwd,
                                                   std::string& error) {
  std::vector<std::string> names;
  std::size_t length = 3;  // X:\ .
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const auto dos = Utf8ToCp437(rest.substr(start, end - start));
    if (!dos || !NameDosTakes(*dos)) {
      error = "the current directory " + Quoted(hostCwd) + " has a name DOS cannot use: " +
              Quoted(rest.substr(start, end - start));
      return std::nullopt;
    }
    length += dos->size() + (names.empty() ? 0 : 1);
    names.push_back(*dos);
    start = end + 1;
  }
  if (length > kDirNameLength) {
    error = "the current directory " + Quoted(hostCwd) + " is longer than DOS allows (" + std::to_string(length) +
            " of " + std::to_string(kDirNameLength) + " characters)";
    return std::nullopt;
  }
  return names;
}

}  // namespace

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
            " lies on no drive of the drive table: map a drive to the package's folder, e.g. "
            "VLINSTAL_DRIVES=\"C=/srv/dos/c;D=.\"";
    return std::nullopt;
  }
  auto names = DosNamesOf(rest, hostCwd, error);
  if (!names) return std::nullopt;
  return DosStart{drive, std::move(*names)};
}

std::unique_ptr<DosFs> DosFs::Start(const DriveTable& drives, const std::string& hostCwd, std::string& error) {
  auto set = HostFolderDrives(drives, error);
  if (!set) return nullptr;
  auto start = StartOnHost(drives, hostCwd, error);
  if (!start) return nullptr;
  return Over(std::move(*set), std::move(*start));
}

std::unique_ptr<DosFs> DosFs::Over(DriveSet drives, DosStart start) {
  std::unique_ptr<DosFs> fs(new DosFs());
  fs->impl_ = std::make_unique<Impl>();
  fs->impl_->drives = std::move(drives);
  fs->impl_->currentDirs[static_cast<std::size_t>(start.drive)] = std::move(start.dir);
  fs->currentDrive_ = start.drive;
  return fs;
}

DosFs::~DosFs() {
  if (!impl_) return;
  for (const Impl::OpenFile& file : impl_->open)
    if (file.open) impl_->DriveAt(file.drive).Close(file.file);
}

std::string DosFs::CurrentDir() const {
  std::string text{LetterOfDrive(currentDrive_), ':', '\\'};
  const auto& names = impl_->currentDirs[static_cast<std::size_t>(currentDrive_)];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += '\\';
    text += names[i];
  }
  return text;
}

DosError DosFs::SelectDrive(char letter) {
  const int drive = DriveOfLetter(letter);
  if (!impl_->Mapped(drive)) return impl_->Refuse(Refusal::kNoDrive, dos::kInvalidDrive);
  currentDrive_ = drive;
  return dos::kOk;
}

Refusal DosFs::LastRefusal() const { return impl_->lastRefusal; }

std::optional<std::string> DosFs::HostPath(std::string_view name) {
  DosPath& path = impl_->scratch;
  if (ParseDosPath(name, currentDrive_, impl_->currentDirs, path) != dos::kOk || !impl_->Mapped(path.drive) ||
      path.device != Device::kNone)
    return std::nullopt;
  return impl_->DriveAt(path.drive).HostPathOf(path.names);
}

}  // namespace platform
