// Setting up the drives and the current drive and directories of a run.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/confined_open.h"
#include "platform/cp437.h"
#include "platform/dos_fs_impl.h"
#include "platform/drive_letters.h"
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

// VLINSTAL_RESOLVE=walk: every name by the descriptor walk, as where the
// kernel lacks the confined lookup (for testing that way, and as a way out
// should a host's confined lookup misbehave).
bool WalkForced() {
  const char* setting = std::getenv("VLINSTAL_RESOLVE");
  return setting != nullptr && std::string_view(setting) == "walk";
}

}  // namespace

std::unique_ptr<DosFs> DosFs::Start(DriveTable drives, const std::string& hostCwd, std::string& error) {
  std::unique_ptr<DosFs> fs(new DosFs());
  fs->impl_ = std::make_unique<Impl>();
  Impl& impl = *fs->impl_;
  impl.drives = std::move(drives);
  for (std::size_t drive = 0; drive < static_cast<std::size_t>(kDriveCount); ++drive) {
    const std::string& folder = impl.drives.folders[drive];
    if (folder.empty()) continue;
    impl.roots[drive] = UniqueFd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!impl.roots[drive].Valid()) {
      error = "drive " + std::string(1, LetterOfDrive(static_cast<int>(drive))) + ": folder " + Quoted(folder) +
              " cannot be opened (" + std::strerror(errno) + ")";
      return nullptr;
    }
  }
  const auto real = RealPath(hostCwd);
  if (!real) {
    error = "the current directory " + Quoted(hostCwd) + " cannot be found (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::string rest;
  const int drive = impl.drives.DriveHolding(*real, rest);
  if (drive < 0) {
    error = "the current directory " + Quoted(hostCwd) +
            " lies on no drive of the drive table: map a drive to the package's folder, e.g. "
            "VLINSTAL_DRIVES=\"C=/srv/dos/c;D=.\"";
    return nullptr;
  }
  auto names = DosNamesOf(rest, hostCwd, error);
  if (!names) return nullptr;
  impl.currentDirs[static_cast<std::size_t>(drive)] = std::move(*names);
  fs->currentDrive_ = drive;
  impl.kernelLookup = !WalkForced() && ConfinedLookupOffered(impl.roots[static_cast<std::size_t>(drive)].Get());
  return fs;
}

DosFs::~DosFs() {
  if (!impl_) return;
  for (std::size_t fd = 0; fd < impl_->open.size(); ++fd)
    if (impl_->open[fd].open) close(static_cast<int>(fd));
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
  if (!impl_->drives.Mapped(drive)) return dos::kInvalidDrive;
  currentDrive_ = drive;
  return dos::kOk;
}

std::optional<std::string> DosFs::HostPath(std::string_view name) {
  Resolved where;
  if (impl_->Resolve(currentDrive_, name, Lookup{}, where) != dos::kOk || where.device != Device::kNone)
    return std::nullopt;
  return where.path;
}

}  // namespace platform
