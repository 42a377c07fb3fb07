/*
 * Makes a uniquely named folder, resolves its path and works on names relative to it, until the
 * destructor removes it with its contents. Writing creates the parent folders it needs. Clean-up
 * errors are swallowed, since a destructor must not throw.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "vlinstal-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = fs::canonical(buffer.data()).string();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // This runs before the iterator steps into the folder, so one without read permission can
    // still be entered. Links are left out because the change would hit their targets, perhaps
    // outside this folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  // An absolute path would replace the base altogether, so relative must not start with a slash.
  const fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::MakeDirs(const std::string& relative) const { fs::create_directories(fs::path(path_) / relative); }

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened reads as "", the same as an empty one.
  content << in.rdbuf();
  return content.str();
}

bool TempDir::Exists(const std::string& relative) const {
  std::error_code ignored;
  // The link itself is looked at, so a dangling one exists too; IsDir follows links.
  return fs::exists(fs::symlink_status(fs::path(path_) / relative, ignored));
}

bool TempDir::IsDir(const std::string& relative) const {
  std::error_code ignored;
  return fs::is_directory(fs::path(path_) / relative, ignored);
}

std::string TempDir::Listing() const {
  std::vector<std::string> entries;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    std::string name = it->path().lexically_relative(path_).string();
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) name += "/";
    entries.push_back(name);
  }
  // Folder iteration has no fixed order; sorting makes listings comparable, as in "a/" before
  // "a/b.txt".
  std::sort(entries.begin(), entries.end());
  std::string listing;
  for (const auto& entry : entries) listing += entry + "\n";
  return listing;
}

}  // namespace test_support
