// SIGTERM, SIGHUP and SIGINT sent to the real program in a real terminal,
// while it waits in the input box and while it copies a large pack: the
// terminal's modes come back as they were, the process ends by the signal
// (SIGINT is Ctrl-Break, exit code 255), and a file that was being written
// holds only bytes of its stretch of the pack.

#include <signal.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/installer_pane.h"
#include "tests/e2e/pictures.h"
#include "tests/support/test_builder.h"

namespace e2e {
namespace {

struct Ending {
  const char* name;
  int signal;
  int exitCode;
};
// Test names and failure messages show the ending by its name.
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }


const Ending kEndings[] = {
    {"Sigterm", SIGTERM, 128 + SIGTERM},
    {"Sighup", SIGHUP, 128 + SIGHUP},
    {"Sigint", SIGINT, 255},
};

constexpr int kFiles = 8;
const std::string kLargeTitle = "Large Package";
constexpr std::size_t kFileSize = 32U << 20U;

// Every byte tells its offset in the pack, so a byte from anywhere else
// (a buffer's leftovers, a byte 26, a shifted block) does not pass.
std::string PackBytes() {
  std::string pack(kFiles * kFileSize, '\0');
  for (std::size_t i = 0; i < pack.size(); i += 8) {
    const std::uint64_t word = (i / 8) * 0x9E3779B97F4A7C15ULL;
    for (std::size_t b = 0; b < 8; ++b) pack[i + b] = static_cast<char>(word >> (8 * b));
  }
  return pack;
}

// A one-byte file goes first, so that every large file starts one byte into
// a page of the pack while it starts at a page in its own file: the copy then
// goes through a buffer, at the speed of memory, and cannot be over before
// the signal arrives however fast the file system could copy by itself
// (sharing the blocks, on btrfs or XFS).
constexpr std::size_t kLead = 1;

void LayLargePackage(const test_support::TempDir& dir) {
  std::vector<std::string> entries = {"lead.bin", std::to_string(kLead)};
  for (int i = 0; i < kFiles; ++i) entries.insert(entries.end(), {"f" + std::to_string(i) + ".bin", std::to_string(kFileSize)});
  dir.Write("c/vlinstal.log", test_support::CompleteScript({"installtitle=" + kLargeTitle, "datafile=big.pak",
                                                            "totalbytes=" + std::to_string(kLead + kFiles * kFileSize)},
                                                           entries));
  dir.Write("c/big.pak", std::string(kLead, 'L') + PackBytes());
}

class SignalInInputBox : public ::testing::TestWithParam<Ending> {};

TEST_P(SignalInInputBox, RestoresTheTerminalAndCreatesNothing) {
  E2E_REQUIRE_TMUX();
  const Ending& ending = GetParam();
  InstallerPane pane({});
  ASSERT_TRUE(pane.StartAndTypeIntoInputBox("ab"));

  ASSERT_EQ(::kill(pane.ProgramPid(), ending.signal), 0);
  EXPECT_EQ(pane.WaitForExit(), ending.exitCode) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));
  EXPECT_EQ(pane.DriveListing(), pane.DriveListingAtStart());
}

class SignalDuringCopy : public ::testing::TestWithParam<Ending> {};

TEST_P(SignalDuringCopy, RestoresTheTerminalAndLeavesOnlyPackBytes) {
  E2E_REQUIRE_TMUX();
  const Ending& ending = GetParam();
  InstallerPane pane({.samplePackage = false});
  LayLargePackage(pane.Dir());
  ASSERT_TRUE(pane.StartAndGo()) << pane.Tmux().Error();
  std::string differences;
  ASSERT_TRUE(pane.WaitForPicture(InputBox("", 80, 30, kLargeTitle), differences)) << differences;
  const int pid = pane.ProgramPid();
  pane.Tmux().SendText("C:\\APP");
  pane.Tmux().SendKeys({"Enter"});

  // The signal goes the moment the first file has bytes in it.
  namespace fs = std::filesystem;
  const std::string first = pane.Dir() / "c/APP/f0.bin";
  ASSERT_TRUE(test_support::WaitUntil([&] {
    std::error_code ignored;
    return fs::file_size(first, ignored) > 0 && !ignored;
  }, std::chrono::seconds(60)));
  ASSERT_EQ(::kill(pid, ending.signal), 0);
  EXPECT_EQ(pane.WaitForExit(), ending.exitCode) << pane.Tmux().CaptureText();
  EXPECT_EQ(pane.Modes("after"), pane.Modes("before"));

  const std::string pack = pane.Dir().Read("c/big.pak");
  int present = 0;
  std::size_t lastSize = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "c/APP/f" + std::to_string(i) + ".bin";
    if (!pane.Dir().Exists(name)) continue;
    const std::string bytes = pane.Dir().Read(name);
    ASSERT_LE(bytes.size(), kFileSize) << name;
    EXPECT_TRUE(bytes == pack.substr(kLead + i * kFileSize, bytes.size())) << name << " holds bytes not from its stretch";
    ++present;
    lastSize = bytes.size();
  }
  EXPECT_TRUE(present < kFiles || lastSize < kFileSize) << "the copy ended before the signal arrived";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInInputBox, ::testing::ValuesIn(kEndings), kCaseName);
INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringCopy, ::testing::ValuesIn(kEndings), kCaseName);

}  // namespace
}  // namespace e2e
