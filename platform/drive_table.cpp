#include "platform/drive_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/drive_letters.h"
#include "platform/quoted.h"
#include "platform/real_path.h"

namespace platform {
namespace {

// The folder with symbolic links resolved, or nothing with the host's reason.
std::optional<std::string> RealFolder(const std::string& path, std::string& reason) {
  auto real = RealPath(path);
  if (!real) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    reason = "not a directory";
    return std::nullopt;
  }
  return real;
}

// One "X=folder" entry into the table.
bool AddEntry(DriveTable& table, std::string_view entry, const std::string& hostCwd, std::string& error) {
  const bool letter = entry.size() >= 2 && IsDriveLetter(entry[0]);
  if (!letter || entry[1] != '=' || entry.size() == 2) {
    error = "drive table entry " + Quoted(entry) + " is not of the form LETTER=FOLDER";
    return false;
  }
  const auto drive = static_cast<std::size_t>(DriveOfLetter(entry[0]));
  if (!table.folders[drive].empty()) {
    error = "drive table entry " + Quoted(entry) + " names drive " + LetterOfDrive(static_cast<int>(drive)) + ": a second time";
    return false;
  }
  std::string folder(entry.substr(2));
  if (folder.front() != '/') folder = hostCwd + "/" + folder;
  std::string reason;
  const auto real = RealFolder(folder, reason);
  if (!real) {
    error = "drive table entry " + Quoted(entry) + ": folder " + Quoted(folder) + " cannot be used (" + reason + ")";
    return false;
  }
  table.folders[drive] = *real;
  return true;
}

}  // namespace

std::optional<DriveTable> DriveTable::Parse(const char* setting, const std::string& hostCwd, std::string& error) {
  DriveTable table;
  if (setting == nullptr) {
    std::string reason;
    const auto real = RealFolder(hostCwd, reason);
    if (!real) {
      error = "the current directory " + Quoted(hostCwd) + " cannot be used as drive C: (" + reason + ")";
      return std::nullopt;
    }
    table.folders[kDriveC] = *real;
    return table;
  }
  const std::string_view text(setting);
  std::size_t start = 0;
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
  for (const auto& folder : table.folders) any = any || !folder.empty();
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
    const bool boundary = folder == "/" || hostPath.size() == folder.size() || hostPath[folder.size()] == '/';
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

}  // namespace platform
