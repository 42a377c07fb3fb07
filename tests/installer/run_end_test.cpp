// Every end of a whole run: the exit code a calling script sees, the message
// the screen shows and the files left behind, one row per end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/installer/fault_support.h"
#include "tests/installer/installer_fixture.h"

namespace {

struct EndCase {
  const char* name;
  const char* script;  // vlinstal.log; nullptr: none
  const char* keys;
  std::vector<std::string> arguments;
  int exitCode;
  const char* shown;    // found on the screen
  const char* listing;  // C: afterwards
};

const std::string kGood = test_support::CompleteScript({"datafile=setup.pak"}, {"a", "5"});

TEST(RunEnd, EveryEndHasItsOwnExitCode) {
  const std::string noInfo = "[installscript]\r\n";
  const std::string noPack = test_support::CompleteScript({"datafile=missing.pak"}, {});
  const std::string badName = test_support::CompleteScript({"datafile=setup.pak"}, {"bad|name", "5"});
  const std::string common = "setup.pak\nvlinstal.log\n";
  const EndCase cases[] = {
      {"complete", kGood.c_str(), "C:\\APP\r", {}, 0, fault::kComplete, "APP/\nAPP/a\nsetup.pak\nvlinstal.log\n"},
      {"escape", kGood.c_str(), "C:\\AP\x1b", {}, 1, "Please enter directory", common.c_str()},
      {"no script", nullptr, "C:\\APP\r", {}, 3, "Log-file not found !", "setup.pak\n"},
      {"corrupt", noInfo.c_str(), "C:\\APP\r", {}, 4, fault::kCorrupt, common.c_str()},
      {"no directory", kGood.c_str(), "C:\\P\\Q\\R\\S\\T\r", {}, 5, fault::kNoDir, common.c_str()},
      {"no pack", noPack.c_str(), "C:\\APP\r", {}, 6, fault::kNoPack, "APP/\nsetup.pak\nvlinstal.log\n"},
      {"cannot write", badName.c_str(), "C:\\APP\r", {}, 7, fault::kCantWrite, "APP/\nsetup.pak\nvlinstal.log\n"},
      {"input ended", kGood.c_str(), "C:\\AP", {}, 255, "^C", common.c_str()},
      {"--dir", kGood.c_str(), "", {"--dir", "C:\\APP"}, 0, fault::kComplete,
       "APP/\nAPP/a\nsetup.pak\nvlinstal.log\n"},
      {"--dir=", kGood.c_str(), "", {"--dir=C:/APP"}, 0, fault::kComplete, "APP/\nAPP/a\nsetup.pak\nvlinstal.log\n"},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    drive.Write("setup.pak", "hello");
    if (c.script != nullptr) drive.Write("vlinstal.log", c.script);
    const auto outcome = test_support::RunWhole("C=" + drive.Path(), drive.Path(), c.keys, c.arguments);
    EXPECT_EQ(outcome.startError, "") << c.name;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
    EXPECT_TRUE(fault::Shows(fault::ScreenText(outcome), c.shown)) << c.name << "\n" << fault::ScreenText(outcome);
    EXPECT_EQ(drive.Listing(), c.listing) << c.name;
  }
}

// Ctrl-Break pressed while the input box waits: the keyboard's own request,
// made at the first wait for a key as a SIGINT on the terminal makes it.
class BreakAtFirstWait final : public platform::InputSource {
 public:
  Result Read(std::uint8_t*, std::size_t, int) override {
    if (machine != nullptr && !broke_) machine->Keys().RequestBreak();
    broke_ = true;
    return {};
  }
  bool IsTerminal() const override { return false; }
  platform::Machine* machine = nullptr;  // set once the machine has started

 private:
  bool broke_ = false;
};

TEST(RunEnd, CtrlBreakIs255) {
  test_support::TempDir drive;
  drive.Write("setup.pak", "hello");
  drive.Write("vlinstal.log", kGood);
  auto input = std::make_unique<BreakAtFirstWait>();
  BreakAtFirstWait& keys = *input;
  std::string error;
  auto machine =
      test_support::MachineBuilder(drive.Path()).Drives("C=" + drive.Path()).Input(std::move(input)).Start(error);
  ASSERT_NE(machine, nullptr) << error;
  keys.machine = machine.get();
  EXPECT_EQ(RunInstaller(*machine), 255);
  EXPECT_EQ(installer_test::RowText(machine->Video(), 16, 15, 16), "^C");
  EXPECT_NE(installer_test::RowText(machine->Video(), 14, 1, 80).find("Please enter directory"), std::string::npos);
  EXPECT_EQ(drive.Listing(), "setup.pak\nvlinstal.log\n");
}

// --dir types its text through the same key filter as the keyboard: the run
// and its picture are those of the same keys typed.
TEST(RunEnd, DirTypesAsTheKeyboardDoes) {
  for (const char* typed : {"C:\\APP", "c:\\app", "C:\\\xc3\x84 {1}"}) {
    test_support::TempDir byKeys, byArgument;
    for (const auto* drive : {&byKeys, &byArgument}) {
      drive->Write("setup.pak", "hello");
      drive->Write("vlinstal.log", kGood);
    }
    const auto keyed = test_support::RunWhole("C=" + byKeys.Path(), byKeys.Path(), std::string(typed) + "\r");
    const auto argued = test_support::RunWhole("C=" + byArgument.Path(), byArgument.Path(), "", {"--dir", typed});
    EXPECT_EQ(argued.exitCode, keyed.exitCode) << typed;
    EXPECT_EQ(fault::ScreenText(argued), fault::ScreenText(keyed)) << typed;
    EXPECT_EQ(byArgument.Listing(), byKeys.Listing()) << typed;
  }
}

// The text is UTF-8 from the shell: its characters become their code page
// 437 bytes as typed characters do.
TEST(RunEnd, DirTextFromUtf8) {
  test_support::TempDir drive;
  drive.Write("setup.pak", "hello");
  drive.Write("vlinstal.log", kGood);
  const auto outcome = test_support::RunWhole("C=" + drive.Path(), drive.Path(), "", {"--dir", "C:\\M\xc3\xbc"});
  EXPECT_EQ(outcome.exitCode, 0) << fault::ScreenText(outcome);
  EXPECT_EQ(drive.Read("M\xc3\xbc/a"), "hello");
}

}  // namespace
