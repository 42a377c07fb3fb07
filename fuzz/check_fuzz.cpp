// libFuzzer target: vlpack check and list on a package made of the input,
// with the properties of fuzz/check_fuzz_check.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/check_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vlfuzz::RunInput input = vlfuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (vlfuzz::TooLargeToRun(input)) return -1;  // not added to the corpus
  const std::string fault = vlfuzz::CheckPackageInput(input);
  if (!fault.empty()) {
    std::fprintf(stderr, "vlpack check: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
