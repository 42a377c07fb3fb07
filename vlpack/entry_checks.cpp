#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vlpack/dos_names.h"
#include "vlpack/name_limits.h"
#include "vlpack/package_checks.h"

namespace vlpack {
namespace {

constexpr const char* kStops = " (the installer stops with \"Can't write to disk !\")";

// An entry's place under the destination, as DOS resolves it: both
// separators, repeated ones and "." dropped, ".." one level up.
struct Place {
  bool climbsOut = false;
  std::optional<std::string> refused;  // why DOS refuses one of the names
  std::string key;                     // upper case, for comparing
  std::string parentKey;
  std::string parentShown;
};

Place Resolve(std::string_view name) {
  Place place;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) place.climbsOut = true;
      else parts.pop_back();
      continue;
    }
    if (!place.refused) place.refused = RefusedComponent(part);
    parts.emplace_back(part);
  }
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 == parts.size()) place.parentShown = joined;
    joined += (i == 0 ? "" : "\\") + parts[i];
  }
  place.parentKey = DosUpper(place.parentShown);
  place.key = DosUpper(joined);
  return place;
}

void CheckLength(const ScriptEntry& entry, std::vector<Finding>& findings) {
  const std::size_t cut = entry.folder ? kDirNameCut : kFileNameCut;
  const std::size_t length = entry.name.Length();
  const std::string what = entry.folder ? "directory" : "file";
  if (entry.rawLength > kLineCapacity) {
    findings.push_back({entry.line, true, "the name line is " + std::to_string(entry.rawLength) +
                                              " characters long; the installer reads only its first 255"});
  } else if (length > PossibleNameLength(cut)) {
    findings.push_back({entry.line, true, "the name is " + std::to_string(length) + " characters long: DOS cuts every " +
                                              what + " name at " + std::to_string(cut) +
                                              " characters, under any destination"});
  } else if (length > SafeNameLength(cut)) {
    findings.push_back({entry.line, false, "the name is " + std::to_string(length) + " characters long: DOS cuts it at " +
                                               std::to_string(cut) + " characters under a destination longer than " +
                                               std::to_string(cut - 1 - length) + " characters"});
  }
}

// The faults of the name itself; false when it cannot be placed at all.
bool CheckName(const ScriptEntry& entry, const Place& place, std::vector<Finding>& findings) {
  const std::string_view name = entry.name.View();
  if (name.empty()) {
    if (entry.folder) findings.push_back({entry.line, false, "a directory entry with an empty name makes nothing"});
    else findings.push_back({entry.line, true, std::string("a file entry with an empty name") + kStops});
    return false;
  }
  if (name.back() == ' ') {
    const std::string_view trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
    if (!entry.folder && (trimmed == "create dir" || trimmed == "[installscript end]"))
      findings.push_back({entry.line, true, Quoted(name) + " has a trailing space, so it names a file entry, not " +
                                                (trimmed == "create dir" ? "a directory entry" : "the end of the entries")});
    else
      findings.push_back({entry.line, false, "the name " + Quoted(name) + " ends in a space, which an editor may drop"});
  }
  CheckLength(entry, findings);
  if (place.climbsOut) {
    findings.push_back({entry.line, true, "the name " + Quoted(name) + " climbs out of the destination with \"..\""});
    return false;
  }
  if (place.refused) {
    findings.push_back({entry.line, true, "DOS refuses the name " + Quoted(name) + ": it holds " + *place.refused});
    return false;
  }
  return true;
}

}  // namespace

void CheckEntries(const Package& package, std::vector<Finding>& findings) {
  std::map<std::string, int> folders{{"", 0}};  // the destination is made before the entries
  std::map<std::string, int> files;
  for (const ScriptEntry& entry : package.entries) {
    const Place place = Resolve(entry.name.View());
    if (!CheckName(entry, place, findings)) continue;
    const std::string shown = Quoted(entry.name.View());
    if (!folders.contains(place.parentKey))
      findings.push_back({entry.line, true, shown + " lies in the folder " + Quoted(place.parentShown) +
                                                ", which no earlier entry makes" +
                                                (entry.folder ? std::string(" (it cannot be made)") : kStops)});
    if (entry.folder && folders.contains(place.key)) {
      findings.push_back({entry.line, false, "the folder " + shown + " is made again (first at line " +
                                                 std::to_string(folders[place.key]) + ")"});
    } else if (folders.contains(place.key) || files.contains(place.key)) {
      const bool isFolder = folders.contains(place.key);
      findings.push_back({entry.line, true, shown + " is already " + (isFolder ? "a folder" : "a file") + " (line " +
                                                std::to_string(isFolder ? folders[place.key] : files[place.key]) +
                                                (entry.folder || isFolder ? "): it cannot be made" : "): the later file replaces it")});
    }
    (entry.folder ? folders : files).emplace(place.key, entry.line);
  }
}

}  // namespace vlpack
