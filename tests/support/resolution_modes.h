#pragma once
// The two ways the DOS file system resolves names: the kernel's confined
// lookup, and the descriptor walk it falls back on where the kernel lacks
// that (forced with VLINSTAL_RESOLVE=walk, read when a file system starts).
// Suites that must hold either way are parameterised over both.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace test_support {

enum class Resolution { kKernel, kWalk };

// Sets the switch for the file systems started while it lives.
class ForcedResolution {
 public:
  explicit ForcedResolution(Resolution resolution) {
    if (resolution == Resolution::kWalk)
      setenv("VLINSTAL_RESOLVE", "walk", 1);
    else
      unsetenv("VLINSTAL_RESOLVE");
  }
  ~ForcedResolution() { unsetenv("VLINSTAL_RESOLVE"); }
  ForcedResolution(const ForcedResolution&) = delete;
  ForcedResolution& operator=(const ForcedResolution&) = delete;
};

inline std::string ResolutionName(const ::testing::TestParamInfo<Resolution>& info) {
  return info.param == Resolution::kKernel ? "KernelLookup" : "DescriptorWalk";
}

// A fixture whose tests run once per resolution.
class BothResolutions : public ::testing::TestWithParam<Resolution> {
 private:
  ForcedResolution forced_{GetParam()};
};

#define VL_BOTH_RESOLUTIONS(Suite)                                                                            \
  INSTANTIATE_TEST_SUITE_P(Resolutions, Suite,                                                                \
                           ::testing::Values(test_support::Resolution::kKernel, test_support::Resolution::kWalk), \
                           test_support::ResolutionName)

}  // namespace test_support
