// The transfer stage on a run of its own: the byte count it keeps across the
// stage and wraps as a 32-bit signed number, the mark it starts afresh, and
// where it leaves the script and the pack for the user script.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "installer/stages.h"
#include "tests/installer/installer_fixture.h"

using installer_test::BarCells;
using installer_test::EndOf;
using test_support::ScriptLines;

namespace {

// Drive C: holding the destination APP, the section's script and the pack,
// both open as the main sequence leaves them before the transfer.
class TransferRun {
 public:
  TransferRun(const std::string& section, const std::string& pack, std::int32_t totalBytes) {
    drive.MakeDirs("APP");
    drive.Write("s.log", section);
    drive.Write("p.pak", pack);
    machine = installer_test::StartMachine("C=" + drive.Path(), drive.Path());
    run = std::make_unique<Run>(*machine);
    run->InstallDir = "C:\\APP";
    run->DirSeparator = "\\";
    run->TotalBytes = totalBytes;
    run->InstallScript.Assign("s.log");
    run->InstallScript.OpenRead();
    run->PackFile.Assign("p.pak");
    run->PackFile.OpenRead();
  }
  std::optional<int> Transfer() {
    return EndOf([&] { TransferFiles(*run); });
  }
  test_support::TempDir drive;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<Run> run;
};

std::string Section(const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {"[installscript]"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  lines.insert(lines.end(), {"[installscript end]", "after the end line"});
  return ScriptLines(lines);
}

TEST(TransferState, ReturnsAfterTheEndLineWithThePackClosed) {
  TransferRun setup(Section({"a", "3", "create dir", "d", "b", "0", "c", "2"}), "abcdefg", 5);
  setup.run->NextProgressMark = 1000000;  // the stage starts its own mark
  ASSERT_EQ(setup.Transfer(), std::nullopt);
  EXPECT_EQ(setup.run->BytesDone, 5);
  EXPECT_EQ(setup.run->NextProgressMark, 50000);  // one redraw, after the first file
  EXPECT_FALSE(setup.run->PackFile.IsOpen());
  EXPECT_FALSE(setup.run->PendingIo.Pending());
  EXPECT_EQ(BarCells(setup.machine->Video()), 50);
  EXPECT_EQ(setup.run->InstallScript.ReadLine(), "after the end line");
  EXPECT_EQ(setup.drive.Read("APP/a") + setup.drive.Read("APP/c"), "abcde");
}

// The count is not reset by the stage and wraps past 2147483647 without
// undefined behaviour: a wrapped, negative count is not above the mark.
TEST(TransferState, ByteCountWrapsAsA32BitSignedNumber) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* name;
    std::int32_t before;
    std::int32_t after;
    std::int32_t mark;
  } cases[] = {
      {"stays below the top", kMax - 10, kMax, 50000},
      {"wraps to the bottom", kMax - 9, std::numeric_limits<std::int32_t>::min(), 0},
      {"counts up from below zero", -5, 5, 50000},
  };
  for (const auto& c : cases) {
    TransferRun setup(Section({"a", "10"}), "0123456789", 100);
    setup.run->BytesDone = c.before;
    ASSERT_EQ(setup.Transfer(), std::nullopt) << c.name;
    EXPECT_EQ(setup.run->BytesDone, c.after) << c.name;
    EXPECT_EQ(setup.run->NextProgressMark, c.mark) << c.name;
  }
}

// A read failure pending when the search for the section begins would keep
// the search from ever advancing: it ends, and the run with it.
TEST(TransferState, PendingReadFailureIsCorrupt) {
  TransferRun setup(Section({"a", "1"}), "0", 1);
  setup.run->PendingIo.Record(platform::dos::kDiskReadError);
  EXPECT_EQ(setup.Transfer(), 4);
  EXPECT_EQ(installer_test::Message(setup.machine->Video()), "Log-file corrupt !");
  EXPECT_FALSE(setup.drive.Exists("APP/a"));
}

}  // namespace
