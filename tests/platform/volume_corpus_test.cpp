// Every input the volume fuzzers keep (the committed corpora, the inputs of
// past findings among them) walked again with the fuzzers' own checks, so
// that a fault they once found stays found by the plain test suite.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/volume_walk_check.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class VolumeCorpusTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VolumeCorpusTest, EveryKeptInputWalksWithoutAFault) {
  const fs::path folder = fs::path(test_support::SourceDir()) / "fuzz" / "corpus" / GetParam();
  std::size_t inputs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string bytes = test_support::ReadWholeFile(entry.path().string());
    EXPECT_EQ(vlfuzz::CheckVolumeWalk(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0U) << folder;
}

INSTANTIATE_TEST_SUITE_P(Targets, VolumeCorpusTest, ::testing::Values("fat_volume", "archive_volume"));

}  // namespace
