/*
 * Turns the drive setting into a table of host targets and finds the drive that holds a given host
 * path. Parse splits the setting at each ';' and passes the entries to AddEntry, which has Resolve
 * produce a real path and Map store it as a folder or an image. The first bad entry ends the parse
 * with an error, so a half-filled table never reaches the caller. The lookups compare plain text,
 * so they need host paths resolved the same way as the targets.
 */
#include "platform/drive_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/drive_letters.h"
#include "platform/quoted.h"
#include "platform/real_path.h"

namespace platform {
namespace {

// One "X=target" entry into the table.
bool AddEntry(DriveTable& table, std::string_view entry, const std::string& hostCwd, std::string& error) {
  const bool letter = entry.size() >= 2 && IsDriveLetter(entry[0]);
  // The size test comes first in the line above because entry[0] and entry[1] exist only from two
  // bytes on; "C=" passes it but names no target and is refused here.
  if (!letter || entry[1] != '=' || entry.size() == 2) {
    error = "drive table entry " + Quoted(entry) + " is not of the form LETTER=FOLDER or LETTER=IMAGE";
    return false;
  }
  const int drive = DriveOfLetter(entry[0]);
  // Map writes one of the two arrays and leaves the other alone, so a letter given twice could end
  // up as both folder and image.
  if (table.Mapped(drive)) {
    error = "drive table entry " + Quoted(entry) + " names drive " + LetterOfDrive(drive) + ": a second time";
    return false;
  }
  const std::string path(entry.substr(2));
  std::string reason;
  auto target = DriveTable::Resolve(path, hostCwd, reason);
  if (!target) {
    error = "drive table entry " + Quoted(entry) + ": " + Quoted(path) + " cannot be used (" + reason + ")";
    return false;
  }
  table.Map(drive, std::move(*target));
  return true;
}

}  // namespace

std::optional<DriveTable::Target> DriveTable::Resolve(const std::string& path, const std::string& hostCwd,
                                                      std::string& reason) {
  auto real = RealPath(!path.empty() && path.front() == '/' ? path : hostCwd + "/" + path);
  if (!real) {
    // errno is read at once, before another call can change it.
    reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (stat(real->c_str(), &info) != 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
    reason = "neither a folder nor an image";
    return std::nullopt;
  }
  return Target{std::move(*real), S_ISREG(info.st_mode)};
}

// The drive must be 0 to kDriveCount - 1, since the index is not checked here.
void DriveTable::Map(int drive, Target target) {
  (target.image ? images : folders)[static_cast<std::size_t>(drive)] = std::move(target.path);
}

int DriveTable::FirstFree() const {
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (!Mapped(drive)) return drive;
  return -1;
}

std::optional<DriveTable> DriveTable::Parse(const char* setting, const std::string& hostCwd, std::string& error) {
  DriveTable table;
  if (setting == nullptr) {
    std::string reason;
    auto target = Resolve(hostCwd, hostCwd, reason);
    if (!target || target->image) {
      error = "the current directory " + Quoted(hostCwd) + " cannot be used as drive C: (" +
              (target ? "not a directory" : reason) + ")";
      return std::nullopt;
    }
    table.Map(kDriveC, std::move(*target));
    return table;
  }
  const std::string_view text(setting);
  std::size_t start = 0;
  // A trailing ';' moves start to the end of the text, so "C=/a;" stops here without an empty
  // entry, while "C=/a;;D=/b" reaches the error below.
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    // An empty entry after the last ';' is allowed; one in between is not.
    if (entry.empty() && end != text.size()) {
      error = "drive table " + Quoted(text) + " holds an empty entry";
      return std::nullopt;
    }
    if (!entry.empty() && !AddEntry(table, entry, hostCwd, error)) return std::nullopt;
    start = end + 1;
  }
  bool any = false;
  for (int drive = 0; drive < kDriveCount; ++drive) any = any || table.Mapped(drive);
  // An empty setting never enters the loop and ends here; only a null one falls back to the
  // current directory.
  if (!any) {
    error = "drive table " + Quoted(text) + " maps no drive";
    return std::nullopt;
  }
  return table;
}

int DriveTable::DriveHolding(std::string_view hostPath, std::string& rest) const {
  int best = -1;
  std::size_t bestLength = 0;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    const std::string& folder = folders[static_cast<std::size_t>(drive)];
    if (folder.empty() || hostPath.substr(0, folder.size()) != folder) continue;
    // A matching prefix must end at a path separator: /srv/dos holds /srv/dos/c but not
    // /srv/dosbox. The root already ends in its slash, so it needs no further one.
    const bool boundary = folder == "/" || hostPath.size() == folder.size() || hostPath[folder.size()] == '/';
    // The strict comparison gives the lowest letter when two drives share a folder.
    if (boundary && (best < 0 || folder.size() > bestLength)) {
      best = drive;
      bestLength = folder.size();
    }
  }
  if (best < 0) return -1;
  rest = std::string(hostPath.substr(bestLength));
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return best;
}

int DriveTable::DriveOfImage(std::string_view hostPath) const {
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (IsImage(drive) && images[static_cast<std::size_t>(drive)] == hostPath) return drive;
  return -1;
}

}  // namespace platform
