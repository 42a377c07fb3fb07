#pragma once
// What a host folder holds, down to every byte: each path below it with its
// kind and contents (symbolic links by their target, never followed). Two
// snapshots taken before and after a run tell what the run created, changed
// or removed there.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace vlfuzz {

using TreeSnapshot = std::map<std::string, std::string>;

inline TreeSnapshot Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  TreeSnapshot tree;
  std::error_code error;
  const auto options = fs::directory_options::skip_permission_denied;
  for (auto it = fs::recursive_directory_iterator(root, options, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().lexically_relative(root).string();
    const auto status = it->symlink_status(error);
    if (fs::is_symlink(status)) {
      tree[name] = "link -> " + fs::read_symlink(it->path(), error).string();
    } else if (fs::is_directory(status)) {
      tree[name] = "dir " + std::to_string(static_cast<unsigned>(status.permissions()));
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      tree[name] = "file " + std::to_string(static_cast<unsigned>(status.permissions())) + " " + bytes.str();
    }
  }
  if (error) tree["<error>"] = error.message();
  return tree;
}

// The paths that differ between two snapshots, one a line ("+ new", "- gone",
// "* changed"); empty when they are the same.
inline std::string Difference(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::string out;
  for (const auto& [name, what] : before) {
    const auto found = after.find(name);
    if (found == after.end()) out += "- " + name + "\n";
    else if (found->second != what) out += "* " + name + "\n";
  }
  for (const auto& [name, what] : after)
    if (before.find(name) == before.end()) out += "+ " + name + "\n";
  return out;
}

// The targets of every symbolic link in a snapshot, sorted: the installer can
// create no link and retarget none, though a move may carry one elsewhere
// inside its drive.
inline std::multiset<std::string> LinkTargets(const TreeSnapshot& tree) {
  std::multiset<std::string> targets;
  for (const auto& [name, what] : tree)
    if (what.rfind("link -> ", 0) == 0) targets.insert(what);
  return targets;
}

}  // namespace vlfuzz
