#pragma once
// The tree a package is built from: every folder and file under the source
// folder, with its DOS name, in the order the package lists them.

#include <filesystem>
#include <string>
#include <vector>

namespace vlpack {

struct TreeEntry {
  std::string dosPath;              // CP437, backslashes between the names
  std::filesystem::path hostPath;
};

struct SourceTree {
  std::vector<TreeEntry> folders;   // parents before their children
  std::vector<TreeEntry> files;     // sorted by name within each folder
  std::vector<std::string> errors;  // one message per refused name
  std::size_t excluded = 0;         // names left out, with all below them
};

// Walks the folder without following symbolic links. Names are sorted by
// their DOS upper case, then their CP437 bytes; a name DOS could not hold is
// an error, and so is a name that differs from a neighbour only in case (DOS
// would take them for one). A file or folder that one of the excludes (glob
// patterns, as fnmatch takes them) matches by its path below the root or by
// its name is left out before it is looked at.
SourceTree ScanSourceTree(const std::filesystem::path& root, const std::vector<std::string>& excludes);

}  // namespace vlpack
