#include "vlpack/source_tree.h"

#include <fnmatch.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "installer/script_markers.h"
#include "platform/cp437.h"
#include "platform/dos_limits.h"
#include "platform/dos_path.h"
#include "vlpack/name_reasons.h"
#include "vlpack/shown_text.h"

namespace fs = std::filesystem;

namespace vlpack {
namespace {

struct Child {
  std::string dosName;
  fs::path hostPath;
  bool folder = false;
};

std::string Shown(const fs::path& root, const fs::path& path) {
  return QuotedHost(path.lexically_relative(root).string());
}

// Whether a pattern matches the path relative to the source folder (a "*"
// stays within one name there) or the name alone.
bool Excluded(const fs::path& root, const fs::path& path, const std::vector<std::string>& excludes) {
  const std::string relative = path.lexically_relative(root).string();
  const std::string name = path.filename().string();
  return std::any_of(excludes.begin(), excludes.end(), [&](const std::string& pattern) {
    return fnmatch(pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0 || fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  });
}

// The DOS form of one host name, or an error for the tree.
std::optional<std::string> DosName(const fs::path& root, const fs::path& path, std::vector<std::string>& errors) {
  auto converted = platform::Utf8ToCp437(path.filename().string());
  if (!converted) {
    errors.push_back(Shown(root, path) + ": the name cannot be written in code page 437");
    return std::nullopt;
  }
  if (converted->find('\\') != std::string::npos) {
    errors.push_back(Shown(root, path) + ": the name holds a backslash, which DOS takes for a separator");
    return std::nullopt;
  }
  if (const auto why = RefusedComponent(*converted)) {
    errors.push_back(Shown(root, path) + ": the name holds " + *why);
    return std::nullopt;
  }
  if (converted->back() == ' ') {
    errors.push_back(Shown(root, path) + ": the name ends in a space, which an editor may drop from the script");
    return std::nullopt;
  }
  return converted;
}

// The folder's children that can go into a package, sorted.
std::vector<Child> ReadFolder(const fs::path& root, const fs::path& folder, SourceTree& tree,
                              const std::vector<std::string>& excludes) {
  std::vector<std::string>& errors = tree.errors;
  std::vector<Child> children;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) errors.push_back(Shown(root, folder) + ": cannot be read: " + ec.message());
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path path = it->path();
    if (Excluded(root, path, excludes)) {
      ++tree.excluded;
      continue;
    }
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(status)) {
      errors.push_back(Shown(root, path) + ": a symbolic link; vlpack does not follow links");
      continue;
    }
    if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
      errors.push_back(Shown(root, path) + ": neither a regular file nor a folder");
      continue;
    }
    if (auto name = DosName(root, path, errors)) children.push_back({std::move(*name), path, fs::is_directory(status)});
  }
  if (ec) errors.push_back(Shown(root, folder) + ": cannot be read: " + ec.message());
  // DOS's upper case first, so that names that differ in case alone stand side by side.
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
    const std::string upperA = platform::DosUpper(a.dosName);
    const std::string upperB = platform::DosUpper(b.dosName);
    return upperA != upperB ? upperA < upperB : a.dosName < b.dosName;
  });
  return children;
}

void ReportCaseTwins(const fs::path& root, const std::vector<Child>& children, std::vector<std::string>& errors) {
  for (std::size_t i = 1; i < children.size(); ++i) {
    if (platform::DosUpper(children[i - 1].dosName) == platform::DosUpper(children[i].dosName))
      errors.push_back(Shown(root, children[i].hostPath) + ": DOS takes it for the same name as " +
                       Shown(root, children[i - 1].hostPath));
  }
}

bool FitsLimit(const fs::path& root, const Child& child, const std::string& dosPath, std::vector<std::string>& errors) {
  const std::size_t limit = SafeNameLength(child.folder ? platform::kDirNameLength : platform::kFileNameLength);
  if (dosPath.size() <= limit) return true;
  errors.push_back(Shown(root, child.hostPath) + ": its DOS path is " + std::to_string(dosPath.size()) +
                   " characters long; under a " + std::to_string(platform::kFieldLength) +
                   "-character destination DOS would cut it (at most " +
                   std::to_string(limit) + " for a " + (child.folder ? "folder" : "file") + ")");
  return false;
}

void Walk(const fs::path& root, const fs::path& folder, const std::string& prefix,
          const std::vector<std::string>& excludes, SourceTree& tree) {
  const std::vector<Child> children = ReadFolder(root, folder, tree, excludes);
  ReportCaseTwins(root, children, tree.errors);
  for (const Child& child : children) {
    const std::string dosPath = prefix + child.dosName;
    if (child.folder || !FitsLimit(root, child, dosPath, tree.errors)) continue;
    if (dosPath == kDirectoryKeyword || dosPath == kEntriesEnd) {
      tree.errors.push_back(Shown(root, child.hostPath) + ": a file of this name at the top would be read as " +
                            (dosPath == kDirectoryKeyword ? "a directory entry" : "the end of the entries"));
      continue;
    }
    tree.files.push_back({dosPath, child.hostPath});
  }
  for (const Child& child : children) {
    const std::string dosPath = prefix + child.dosName;
    if (!child.folder || !FitsLimit(root, child, dosPath, tree.errors)) continue;
    tree.folders.push_back({dosPath, child.hostPath});
    Walk(root, child.hostPath, dosPath + "\\", excludes, tree);
  }
}

}  // namespace

SourceTree ScanSourceTree(const fs::path& root, const std::vector<std::string>& excludes) {
  SourceTree tree;
  Walk(root, root, "", excludes, tree);
  return tree;
}

}  // namespace vlpack
