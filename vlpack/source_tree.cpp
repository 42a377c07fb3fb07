/*
 * Turns a host folder into the lists of folders, files and errors that a package is built from. A
 * Scan serves one run: Walk asks ReadFolder for the children of a folder, ReadFolder drops
 * excluded names and has Look examine the others, and Walk then records the files before it
 * descends into the subfolders. A problem with a name does not end the scan but becomes a text in
 * the tree's errors, so one run can report many. The tree being filled and the chain of folders
 * being walked are the state these methods share.
 */
#include "vlpack/source_tree.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  // Keeps the link's own name when the child is a link, while hostPath moves on to the target. DOS
  // names and messages are made from this path, reading goes through the other.
  fs::path relative;  // below the root: the names the package gives it
  fs::path hostPath;  // what is read
  bool folder = false;
  bool linked = false;  // reached through a symbolic link
  std::uintmax_t size = 0;
};

// A folder as the host knows it, whatever path led to it.
struct FolderId {
  // An inode number is unique only within its device, so both are needed to tell two folders
  // apart.
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

std::string Shown(const fs::path& relative) { return QuotedHost(relative.string()); }

// The DOS form of one host name, or an error for the tree.
std::optional<std::string> DosName(const fs::path& relative, std::vector<std::string>& errors) {
  // Only the last name is converted; the names above it were converted when their own folders were
  // read, and Walk joins them.
  auto converted = platform::Utf8ToCp437(relative.filename().string());
  if (!converted) {
    errors.push_back(Shown(relative) + ": the name cannot be written in code page 437");
    return std::nullopt;
  }
  if (converted->find('\\') != std::string::npos) {
    errors.push_back(Shown(relative) + ": the name holds a backslash, which DOS takes for a separator");
    return std::nullopt;
  }
  if (const auto why = RefusedComponent(*converted)) {
    errors.push_back(Shown(relative) + ": the name holds " + *why);
    return std::nullopt;
  }
  if (converted->back() == ' ') {
    errors.push_back(Shown(relative) + ": the name ends in a space, which an editor may drop from the script");
    return std::nullopt;
  }
  return converted;
}

class Scan {
 public:
  // The root and the options are held by reference, so both must outlive the Scan. ScanSourceTree
  // meets this by running a temporary within one expression.
  Scan(const fs::path& root, const ScanOptions& options)
      : root_(root), options_(options), used_(options.excludes.size(), false) {}

  // Callable only on an rvalue because it moves the tree out; a Scan cannot be run twice.
  SourceTree Run() && {
    struct stat status {};
    // The root goes first into the chain, so that a link back to it is recognised too. A failure
    // here is not reported, since ReadFolder reports a root it cannot open.
    if (::stat(root_.c_str(), &status) == 0) ancestors_.push_back({status.st_dev, status.st_ino});
    Walk(root_, fs::path(), "");
    for (std::size_t i = 0; i < used_.size(); ++i)
      if (!used_[i]) tree_.unusedExcludes.push_back(options_.excludes[i]);
    return std::move(tree_);
  }

 private:
  // Whether a pattern matches the path below the root (a "*" stays within
  // one name there) or the name alone; each pattern that does is noted.
  bool Excluded(const fs::path& relative) {
    const std::string path = relative.string();
    const std::string name = relative.filename().string();
    bool excluded = false;
    // The loop goes on after a match: a second pattern that matches the same name must be marked
    // as used as well, or it would be listed among the unused ones.
    for (std::size_t i = 0; i < options_.excludes.size(); ++i) {
      const char* pattern = options_.excludes[i].c_str();
      if (fnmatch(pattern, path.c_str(), FNM_PATHNAME) != 0 && fnmatch(pattern, name.c_str(), 0) != 0) continue;
      used_[i] = true;
      excluded = true;
    }
    return excluded;
  }

  void Refuse(const fs::path& relative, const std::string& why) {
    tree_.errors.push_back(Shown(relative) + ": " + why);
  }

  // What a link leads to, with --dereference: its status and its place.
  bool FollowLink(Child& child, struct stat& status) {
    if (!options_.dereference) {
      Refuse(child.relative, "a symbolic link; --dereference packs what it leads to");
      return false;
    }
    std::error_code ec;
    // stat follows the link and refills the caller's status with the target's. Either failure ends
    // up in ec: canonical sets it itself, and errno is copied before another call can change it.
    if (::stat(child.hostPath.c_str(), &status) == 0) child.hostPath = fs::canonical(child.hostPath, ec);
    else ec.assign(errno, std::generic_category());
    if (!ec) {
      child.linked = true;
      return true;
    }
    if (ec.value() == ENOENT) Refuse(child.relative, "a symbolic link that leads nowhere");
    else if (ec.value() == ELOOP) Refuse(child.relative, "a symbolic link that leads round in a loop of links");
    else Refuse(child.relative, "a symbolic link whose target cannot be read: " + ec.message());
    return false;
  }

  // One name of a folder: a file or a folder that can go into the package.
  std::optional<Child> Look(const fs::path& host, const fs::path& relative) {
    Child child{"", relative, host, false, false, 0};
    struct stat status {};
    // lstat describes the link itself; stat would hide that the name is a link.
    if (::lstat(host.c_str(), &status) != 0) {
      Refuse(relative, std::string("cannot be read: ") + std::strerror(errno));
      return std::nullopt;
    }
    // Once a link has been followed, status belongs to its target, so the type tests and the size
    // below apply to what is packed.
    if (S_ISLNK(status.st_mode) && !FollowLink(child, status)) return std::nullopt;
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
      Refuse(relative, "neither a regular file nor a folder");
      return std::nullopt;
    }
    auto name = DosName(relative, tree_.errors);
    if (!name) return std::nullopt;
    child.dosName = std::move(*name);
    child.folder = S_ISDIR(status.st_mode);
    child.size = child.folder ? 0 : static_cast<std::uintmax_t>(status.st_size);
    return child;
  }

  // The folder's children that can go into a package, sorted.
  std::vector<Child> ReadFolder(const fs::path& host, const fs::path& relative) {
    std::vector<Child> children;
    std::error_code ec;
    // An error while stepping ends the loop through ec. The children found before it are kept, and
    // the error is reported after the loop.
    for (fs::directory_iterator it(host, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path below = relative / it->path().filename();
      // Tested before Look, so an excluded link, device or unconvertible name causes no error. An
      // excluded folder counts once and is not opened.
      if (Excluded(below)) {
        ++tree_.excluded;
        continue;
      }
      if (auto child = Look(it->path(), below)) children.push_back(std::move(*child));
    }
    if (ec) Refuse(relative.empty() ? fs::path(".") : relative, "cannot be read: " + ec.message());
    // DOS's upper case first, so that names that differ in case alone stand side by side.
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
      const std::string upperA = platform::DosUpper(a.dosName);
      const std::string upperB = platform::DosUpper(b.dosName);
      // The bytes decide between names whose upper case is equal, which fixes the order whatever
      // order the host lists them in: "README" comes before "readme".
      return upperA != upperB ? upperA < upperB : a.dosName < b.dosName;
    });
    return children;
  }

  // Relies on the order ReadFolder sorts into, because only neighbours are compared. "A.TXT",
  // "A.txt" and "a.txt" give two errors, each naming the one before. Files and folders are
  // compared together, and the twins stay in the list.
  void ReportCaseTwins(const std::vector<Child>& children) {
    for (std::size_t i = 1; i < children.size(); ++i) {
      if (platform::DosUpper(children[i - 1].dosName) == platform::DosUpper(children[i].dosName))
        Refuse(children[i].relative, "DOS takes it for the same name as " + Shown(children[i - 1].relative));
    }
  }

  bool FitsLimit(const Child& child, const std::string& dosPath) {
    // The limit applies to the whole path below the root, not to the last name, and depends on
    // whether the child is a folder or a file.
    const std::size_t limit = SafeNameLength(child.folder ? platform::kDirNameLength : platform::kFileNameLength);
    if (dosPath.size() <= limit) return true;
    Refuse(child.relative, "its DOS path is " + std::to_string(dosPath.size()) + " characters long; under a " +
                               std::to_string(platform::kFieldLength) +
                               "-character destination DOS would cut it (at most " + std::to_string(limit) +
                               " for a " + (child.folder ? "folder" : "file") + ")");
    return false;
  }

  // A folder reached through a link may be one that holds the link: its
  // tree would hold itself for ever.
  std::optional<FolderId> Enter(const Child& child) {
    struct stat status {};
    if (::stat(child.hostPath.c_str(), &status) != 0) {
      Refuse(child.relative, std::string("cannot be read: ") + std::strerror(errno));
      return std::nullopt;
    }
    const FolderId id{status.st_dev, status.st_ino};
    // The chain follows the walk, not the host's parents. With "out" leading to a folder X
    // elsewhere and X holding a link to the root, the chain is root, X, and the second link is
    // refused. A link to a folder outside the chain is accepted, even if that folder is packed
    // elsewhere too.
    if (child.linked && std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) {
      Refuse(child.relative, "a symbolic link back to a folder it lies in, which would hold itself for ever");
      return std::nullopt;
    }
    return id;
  }

  void Walk(const fs::path& host, const fs::path& relative, const std::string& prefix) {
    const std::vector<Child> children = ReadFolder(host, relative);
    ReportCaseTwins(children);
    for (const Child& child : children) {
      const std::string dosPath = prefix + child.dosName;
      // The kind is tested first, so FitsLimit sees each child in just one of the two loops and a
      // path that is too long is reported once.
      if (child.folder || !FitsLimit(child, dosPath)) continue;
      if (dosPath == kDirectoryKeyword || dosPath == kEntriesEnd) {
        Refuse(child.relative, std::string("a file of this name at the top would be read as ") +
                                   (dosPath == kDirectoryKeyword ? "a directory entry" : "the end of the entries"));
        continue;
      }
      tree_.files.push_back({dosPath, child.hostPath, child.size});
    }
    for (const Child& child : children) {
      const std::string dosPath = prefix + child.dosName;
      if (!child.folder || !FitsLimit(child, dosPath)) continue;
      const auto id = Enter(child);
      // A refused folder is left out with everything below it, so nothing under it is checked.
      if (!id) continue;
      // Recorded before the recursion, which is what puts parents before their children.
      tree_.folders.push_back({dosPath, child.hostPath, 0});
      // Must be matched by the pop after Walk returns; otherwise a link in a later sibling could
      // be taken for a loop.
      ancestors_.push_back(*id);
      Walk(child.hostPath, child.relative, dosPath + "\\");
      ancestors_.pop_back();
    }
  }

  const fs::path& root_;
  const ScanOptions& options_;
  std::vector<bool> used_;             // by pattern: it left something out
  std::vector<FolderId> ancestors_;    // the folders that hold the one being walked
  SourceTree tree_;
};

}  // namespace

SourceTree ScanSourceTree(const fs::path& root, const ScanOptions& options) { return Scan(root, options).Run(); }

}  // namespace vlpack
