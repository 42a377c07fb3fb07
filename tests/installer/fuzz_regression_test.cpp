// Every input the fuzzers keep (the committed corpus, with the inputs of
// past findings among them) replayed with the fuzzers' own checks, so that a
// fault they once found stays found by the plain test suite.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/check_fuzz_check.h"
#include "fuzz/drive_differential_check.h"
#include "fuzz/script_reading_check.h"
#include "fuzz/whole_run_check.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusFolder(const std::string& target) {
  return fs::path(test_support::SourceDir()) / "fuzz" / "corpus" / target;
}

std::vector<std::pair<std::string, std::string>> Inputs(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const auto& entry : fs::directory_iterator(CorpusFolder(target))) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    inputs.emplace_back(entry.path().filename().string(), bytes.str());
  }
  return inputs;
}

TEST(FuzzRegressionTest, ScriptReadingAgreesWithTheModelOnTheCorpus) {
  const auto inputs = Inputs("script_reading");
  ASSERT_FALSE(inputs.empty()) << CorpusFolder("script_reading");
  test_support::TempDir folder;
  for (const auto& [name, bytes] : inputs) {
    const std::string fault =
        vlfuzz::CheckScriptReading(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), folder.Path());
    EXPECT_EQ(fault, "") << name;
  }
}

TEST(FuzzRegressionTest, WholeRunsKeepTheirPropertiesOnTheCorpus) {
  const auto inputs = Inputs("whole_run");
  ASSERT_FALSE(inputs.empty()) << CorpusFolder("whole_run");
  for (const auto& [name, bytes] : inputs) {
    const auto input = vlfuzz::SplitInput(bytes);
    if (vlfuzz::TooLargeToRun(input)) continue;  // the fuzzer passes these over too
    EXPECT_EQ(vlfuzz::RunAndCheck(input).fault, "") << name;
  }
}

TEST(FuzzRegressionTest, VlpackCheckKeepsItsPropertiesOnTheCorpus) {
  const auto inputs = Inputs("check");
  ASSERT_FALSE(inputs.empty()) << CorpusFolder("check");
  for (const auto& [name, bytes] : inputs) {
    const auto input = vlfuzz::SplitInput(bytes);
    if (vlfuzz::TooLargeToRun(input)) continue;  // the fuzzer passes these over too
    EXPECT_EQ(vlfuzz::CheckPackageInput(input), "") << name;
  }
}

TEST(FuzzRegressionTest, TheRecordingAnswersAsTheDiskOnTheCorpus) {
  const auto inputs = Inputs("drive_differential");
  ASSERT_FALSE(inputs.empty()) << CorpusFolder("drive_differential");
  for (const auto& [name, bytes] : inputs) EXPECT_EQ(vlfuzz::CompareRecording(vlfuzz::StepsFrom(bytes)), "") << name;
}

// The sample seed is a whole installation: it must complete, or the replay
// above would only show that broken runs end.
TEST(FuzzRegressionTest, TheSampleSeedInstalls) {
  std::ifstream in(CorpusFolder("whole_run") / "seed-sample", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const auto verdict = vlfuzz::RunAndCheck(vlfuzz::SplitInput(bytes.str()));
  EXPECT_EQ(verdict.fault, "");
  EXPECT_EQ(verdict.exitCode, 0);
  EXPECT_NE(verdict.screen.find("Installation complete !"), std::string::npos) << verdict.screen;
}

}  // namespace
