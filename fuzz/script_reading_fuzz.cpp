// libFuzzer target: the script reading operations on any bytes, compared step
// by step with the plain model of the reading rules (fuzz/script_reading_check.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/script_reading_check.h"
#include "fuzz/whole_run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vlfuzz::SessionFolder folder;
  if (folder.path.empty()) std::abort();
  const std::string fault = vlfuzz::CheckScriptReading(data, size, folder.path);
  if (!fault.empty()) {
    std::fprintf(stderr, "script reading: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
