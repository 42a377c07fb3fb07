#pragma once
// The temporary files of a build in progress (.vlpack-NNN.part in the output
// folder): each name fresh, claimed by creating it exclusively, so that no
// file of the author's is ever emptied or removed; removed when the build
// ends, and by the signal handler when SIGTERM, SIGHUP or SIGINT ends it.

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>

namespace vlpack {

// The most files of an earlier package that a build moves aside: its script
// and its pack, each perhaps in several spellings (a DOS copy's capitals).
inline constexpr std::size_t kMostEarlierFiles = 14;

struct PartFile {
  std::filesystem::path path;
  int fd = -1;  // open for writing until the file is complete
};

class PartFiles {
 public:
  // Installs the handlers (a signal that is ignored stays ignored).
  PartFiles();
  // Removes every part still claimed; closes what is open.
  ~PartFiles();
  PartFiles(const PartFiles&) = delete;
  PartFiles& operator=(const PartFiles&) = delete;

  bool Claim(const std::filesystem::path& folder, PartFile& part, std::string& error);
  // The part's name is to stay: it holds a file that must not be lost.
  void Keep(const std::filesystem::path& path);
};

// While it lives, SIGTERM, SIGHUP and SIGINT wait, so that the handler never
// runs between two steps that belong together.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace vlpack
