#pragma once
// A temporary host folder for a test, removed with everything in it.

#include <string>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (making its folders); relative to the folder.
  void Write(const std::string& relative, const std::string& bytes) const;
  void MakeDirs(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  bool IsDir(const std::string& relative) const;
  // Every path below the folder, sorted, folders ending in '/'.
  std::string Listing() const;

 private:
  std::string path_;
};

}  // namespace test_support
