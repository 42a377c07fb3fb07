// libFuzzer target: a whole installer run on a script, a pack and keystrokes
// cut from the input, with the properties of fuzz/whole_run_check.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/whole_run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vlfuzz::RunInput input = vlfuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (vlfuzz::TooLargeToRun(input)) return -1;  // not added to the corpus
  const vlfuzz::RunVerdict verdict = vlfuzz::RunAndCheck(input);
  if (!verdict.fault.empty()) {
    std::fprintf(stderr, "whole run: %s\n", verdict.fault.c_str());
    std::abort();
  }
  return 0;
}
