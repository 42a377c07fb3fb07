#pragma once
// The tree a package is built from: every folder and file under the source
// folder, with its DOS name, in the order the package lists them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vlpack {

struct TreeEntry {
  std::string dosPath;              // CP437, backslashes between the names
  std::filesystem::path hostPath;   // what is read: the entry, or what its link leads to
  std::uintmax_t size = 0;          // files: the size the scan found
};

struct ScanOptions {
  std::vector<std::string> excludes;  // glob patterns, as fnmatch takes them
  bool dereference = false;           // follow symbolic links to what they lead to
};

struct SourceTree {
  std::vector<TreeEntry> folders;   // parents before their children
  std::vector<TreeEntry> files;     // sorted by name within each folder
  std::vector<std::string> errors;  // one message per refused name
  std::size_t excluded = 0;         // names left out, with all below them
  std::vector<std::string> unusedExcludes;  // patterns that left nothing out
};

// Walks the folder. Names are sorted by their DOS upper case, then their
// CP437 bytes; a name DOS could not hold is an error, and so is a name that
// differs from a neighbour only in case (DOS would take them for one). A
// file or folder that one of the excludes matches by its path below the
// root or by its name is left out before it is looked at. A symbolic link
// is an error, unless dereference asks for what it leads to: a file's
// bytes, or a folder's tree, wherever they lie; a link that leads nowhere,
// round in a loop of links, or back to a folder it lies in is an error.
SourceTree ScanSourceTree(const std::filesystem::path& root, const ScanOptions& options);

}  // namespace vlpack
