// libFuzzer target: the script reading operations on any bytes, compared step
// by step with the plain model of the reading rules (fuzz/script_reading_check.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/script_reading_check.h"
#include "fuzz/whole_run_check.h"

namespace {
// One folder for the whole fuzzing session: each input rewrites the script.
struct SessionFolder {
  std::string path = vlfuzz::MakeRunRoot();
  ~SessionFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SessionFolder folder;
  if (folder.path.empty()) std::abort();
  const std::string fault = vlfuzz::CheckScriptReading(data, size, folder.path);
  if (!fault.empty()) {
    std::fprintf(stderr, "script reading: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
