// Installers that append to one file at the same time: whole runs side by
// side, each with its own package and destination, all adding lines to one
// shared file that ends in a byte 26. Every line arrives whole, none is lost,
// and each run's lines keep their order.

#include <latch>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/installer/fault_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRuns = 6;
constexpr int kLinesEach = 100;

std::string LineOf(int run, int line) { return "r" + std::to_string(run) + "l" + std::to_string(line) + "=x"; }

TEST(AppendTogether, EveryLineArrivesWholeAndNoneIsLost) {
  test_support::TempDir root;
  root.Write("shared/shared.ini", "[shared]\r\n\x1a");
  for (int run = 0; run < kRuns; ++run) {
    const std::string c = "c" + std::to_string(run);
    std::vector<std::string> user;
    user.reserve(kLinesEach);
    for (int line = 0; line < kLinesEach; ++line) user.push_back("addini:d:\\shared.ini," + LineOf(run, line) + ";");
    root.Write(c + "/setup.pak", "ab");
    root.Write(c + "/vlinstal.log", test_support::CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"}, user));
  }

  std::vector<test_support::RunOutcome> outcomes(kRuns);
  std::latch start(kRuns);
  std::vector<std::thread> runs;
  runs.reserve(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([&, run] {
      const std::string c = root / ("c" + std::to_string(run));
      start.arrive_and_wait();
      outcomes[static_cast<std::size_t>(run)] =
          test_support::RunWhole("C=" + c + ";D=" + (root / "shared"), c, "C:\\APP\r");
    });
  }
  for (auto& thread : runs) thread.join();
  for (const auto& outcome : outcomes) EXPECT_TRUE(fault::Shows(fault::ScreenText(outcome), fault::kComplete));

  const std::string shared = root.Read("shared/shared.ini");
  ASSERT_EQ(shared.rfind("[shared]\r\n", 0), 0U);
  std::map<std::string, std::pair<int, int>> expected;  // each line: its run and its number there
  for (int run = 0; run < kRuns; ++run)
    for (int line = 0; line < kLinesEach; ++line) expected[LineOf(run, line)] = {run, line};
  std::istringstream lines(shared.substr(10));
  std::set<std::string> seen;
  std::vector<int> nextOf(kRuns, 0);
  int torn = 0;
  int outOfOrder = 0;
  for (std::string line; std::getline(lines, line, '\n');) {
    if (line.empty() || line.back() != '\r') {
      ++torn;
      continue;
    }
    line.pop_back();
    const auto found = expected.find(line);
    if (found == expected.end()) {
      ++torn;
      continue;
    }
    const auto [run, number] = found->second;
    if (number != nextOf[static_cast<std::size_t>(run)]) ++outOfOrder;
    nextOf[static_cast<std::size_t>(run)] = number + 1;
    seen.insert(line);
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRuns * kLinesEach));
}

}  // namespace
