// The entries' names as the run met them: where DOS put each one (taken
// apart by the installer's own DOS path rules), its length against the DOS
// cuts, and what an earlier entry had put there already.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/script_markers.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "platform/drive_letters.h"
#include "vlpack/name_reasons.h"
#include "vlpack/package_checks.h"
#include "vlpack/shown_text.h"

namespace vlpack {
namespace {

// At most one length finding comes out for an entry, the gravest first: a line too long to be read
// whole, a name cut under any destination, then a name cut only under a long one.
void CheckLength(const ScriptEntry& entry, std::vector<Finding>& findings) {
  const std::size_t cut = entry.folder ? platform::kDirNameLength : platform::kFileNameLength;
  const std::size_t length = entry.name.Length();
  const std::string what = entry.folder ? "directory" : "file";
  if (entry.rawLength > platform::kTextLength) {
    findings.emplace_back(entry.line, true, "the name line is " + std::to_string(entry.rawLength) +
                                                " characters long; the installer reads only its first " +
                                                std::to_string(platform::kTextLength));
  } else if (length > PossibleNameLength(cut)) {
    findings.emplace_back(entry.line, true, "the name is " + std::to_string(length) +
                                                " characters long: DOS cuts every " + what + " name at " +
                                                std::to_string(cut) + " characters, under any destination");
  } else if (length > SafeNameLength(cut)) {
    // Destination, backslash and name share the cut: were it 80, a name of 70 would leave 80 - 1 -
    // 70 = 9 characters for the destination. The subtraction is unsigned, so it needs
    // PossibleNameLength(cut) to be below cut.
    findings.emplace_back(entry.line, false, "the name is " + std::to_string(length) +
                                                 " characters long: DOS cuts it at " + std::to_string(cut) +
                                                 " characters under a destination longer than " +
                                                 std::to_string(cut - 1 - length) + " characters");
  }
}

void CheckSpaces(const ScriptEntry& entry, std::vector<Finding>& findings) {
  const std::string_view name = entry.name.View();
  if (name.empty()) {
    if (entry.folder) findings.emplace_back(entry.line, false, "a directory entry with an empty name makes nothing");
    return;
  }
  if (name.back() != ' ') return;
  // A name of blanks alone gives npos, and npos + 1 wraps to 0, so trimmed becomes empty.
  const common::ShortText trimmed(name.substr(0, name.find_last_not_of(' ') + 1));
  // Where the name without its space would be a marker, the entry was taken as a file instead,
  // which is an error and not the mere warning below.
  if (!entry.folder && (IsDirectoryEntry(trimmed) || EndsEntries(trimmed)))
    findings.emplace_back(entry.line, true,
                          Quoted(name) + " has a trailing space, so it names a file entry, not " +
                              (IsDirectoryEntry(trimmed) ? "a directory entry" : "the end of the entries"));
  else
    findings.emplace_back(entry.line, false, "the name " + Quoted(name) + " ends in a space, which an editor may drop");
}

// A folder entry that the run could not make.
void CheckNotMade(const ScriptEntry& entry, const std::string& shown, std::vector<Finding>& findings) {
  if (entry.folderMissing) {
    findings.emplace_back(entry.line, true, shown + " lies in the folder " + Quoted(platform::FolderPart(entry.name.View())) +
                                                ", which no earlier entry makes (it cannot be made)");
  } else if (const auto why = RefusedComponent(platform::LastPiece(entry.name.View()))) {
    findings.emplace_back(entry.line, true, "DOS refuses the name " + shown + ": it holds " + *why);
  } else {
    findings.emplace_back(entry.line, true, "the folder " + shown + " cannot be made");
  }
}

// The device an entry's last name stands for, as DOS takes it.
platform::Device DeviceOf(const ScriptEntry& entry) { return platform::DeviceNamed(platform::LastPiece(entry.name.View())); }

struct Placed {
  bool folder = false;
  int line = 0;
};

}  // namespace

// Relative names are resolved from drive C with default current directories, so that entries, the
// destination and a move's source can be compared by key. Nothing comes back for a name that does
// not parse, and callers must allow for that.
std::optional<std::string> PlaceKey(const common::ShortText& name) {
  platform::DosPath path;
  if (platform::ParseDosPath(name.View(), platform::kDriveC, platform::CurrentDirs{}, path) != platform::dos::kOk) return std::nullopt;
  return platform::PlaceKey(path);
}

std::set<std::string> PlacesMade(const Package& package) {
  std::set<std::string> made;
  // Keys come from the path the run took, not the name as written; entries not carried out add
  // nothing.
  for (const ScriptEntry& entry : package.entries)
    if (entry.done && !entry.name.Empty())
      if (const auto key = PlaceKey(entry.path.taken)) made.insert(*key);
  return made;
}

// Spaces and length are checked for every entry; after that the first of device, failure, escape
// or repeat settles it. Only entries that pass them all are recorded in placed.
void CheckEntries(const Package& package, std::vector<Finding>& findings) {
  const auto destination = PlaceKey(package.installDir);
  std::map<std::string, Placed> placed;  // what the entries put where
  for (const ScriptEntry& entry : package.entries) {
    CheckSpaces(entry, findings);
    CheckLength(entry, findings);
    const std::string shown = Quoted(entry.name.View());
    // Comes before the done test, so a device name is reported whether or not the entry was
    // carried out.
    if (!entry.name.Empty() && DeviceOf(entry) != platform::Device::kNone) {
      findings.emplace_back(entry.line, true, "the name " + shown + " is a DOS device: " +
                                                  (entry.folder ? "no folder is made" : "its bytes go to the device, not a file"));
      continue;
    }
    if (!entry.done) {
      if (entry.folder) CheckNotMade(entry, shown, findings);
      continue;
    }
    const auto place = PlaceKey(entry.path.taken);
    if (!place || entry.name.Empty()) continue;
    // The added backslash makes the match end at a folder's edge: without it, a place under \APP2
    // would pass as inside \APP.
    if (destination && !place->starts_with(*destination + "\\")) {
      findings.emplace_back(entry.line, true, "the name " + shown + " climbs out of the destination with \"..\"");
      continue;
    }
    const std::string& key = *place;
    const auto earlier = placed.find(key);
    if (earlier != placed.end()) {
      const Placed& was = earlier->second;
      // Making a folder twice loses nothing, so it is a warning; a second file destroys the first,
      // so it is an error.
      if (entry.folder)
        findings.emplace_back(entry.line, false, "the folder " + shown + " is made again (first at line " +
                                                     std::to_string(was.line) + ")");
      else
        findings.emplace_back(entry.line, true, shown + " is already a file (line " + std::to_string(was.line) +
                                                    "): the later file replaces it");
      continue;
    }
    placed[key] = {entry.folder, entry.line};
  }
}

}  // namespace vlpack
