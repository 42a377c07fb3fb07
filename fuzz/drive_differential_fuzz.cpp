// libFuzzer target: DOS operations on a recording over one folder and on the
// host folders of a copy of it give the same answers and leave the same
// tree (fuzz/drive_differential_check.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/drive_differential_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto steps = vlfuzz::StepsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string fault = vlfuzz::CompareRecording(steps);
  if (!fault.empty()) {
    std::fprintf(stderr, "drive differential: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
