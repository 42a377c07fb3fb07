#pragma once
// Where a fuzz target's run lays out its folders, and how it writes a file
// there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vlfuzz {

// A fresh folder for one run: on a memory file system when there is one, so
// that the run's flushes cost nothing.
inline std::string MakeRunRoot() {
  const char* chosen = std::getenv("VLFUZZ_TMPDIR");
  std::string base = chosen != nullptr ? chosen : "";
  if (base.empty()) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/vlfuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return {};
  return std::filesystem::canonical(name.data()).string();
}

// One folder for a whole fuzzing session (each input rewrites what is in
// it), removed when the session ends.
struct SessionFolder {
  std::string path = MakeRunRoot();
  SessionFolder() = default;
  SessionFolder(const SessionFolder&) = delete;
  SessionFolder& operator=(const SessionFolder&) = delete;
  ~SessionFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vlfuzz
