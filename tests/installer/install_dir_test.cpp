// The destination directory: the passes that make up to four missing levels,
// the stops, and the current drive and directory given back.

#include <gtest/gtest.h>

#include <string>

#include "common/directory_ops.h"
#include "installer/stages.h"
#include "tests/installer/installer_fixture.h"

using installer_test::EndOf;

namespace {

struct DirCase {
  const char* typed;
  const char* before;      // folders (ending in /) and files made on C: first, one per line
  bool stops;              // "Could not create directory !"
  const char* madeOnDisk;  // the listing of C: afterwards
};

void Prepare(const test_support::TempDir& drive, const std::string& layout) {
  std::size_t start = 0;
  while (start < layout.size()) {
    const std::size_t end = layout.find('\n', start);
    const std::string entry = layout.substr(start, end - start);
    if (entry.ends_with('/'))
      drive.MakeDirs(entry);
    else
      drive.Write(entry, "x");
    start = end == std::string::npos ? layout.size() : end + 1;
  }
}

TEST(CreateInstallDir, PassesAndStops) {
  const DirCase cases[] = {
      {"C:\\app", "APP/\nWORK/", false, "APP/\nWORK/\n"},
      {"C:\\P\\Q\\R\\S", "WORK/", false, "P/\nP/Q/\nP/Q/R/\nP/Q/R/S/\nWORK/\n"},
      {"C:\\P\\Q\\R\\S\\T", "WORK/", true, "WORK/\n"},
      {"Q:\\NEW", "WORK/", true, "WORK/\n"},
      {"SUB\\NEW", "WORK/", false, "WORK/\nWORK/SUB/\nWORK/SUB/NEW/\n"},
      {"\\GAMES\\NEW", "WORK/", false, "GAMES/\nGAMES/NEW/\nWORK/\n"},
      // A parent is cut at the last separator of either kind.
      {"C:/GAMES/NEW", "WORK/", false, "GAMES/\nGAMES/NEW/\nWORK/\n"},
      {"C:\\GAMES/NEW", "WORK/", false, "GAMES/\nGAMES/NEW/\nWORK/\n"},
      {"C:/GAMES\\NEW", "WORK/", false, "GAMES/\nGAMES/NEW/\nWORK/\n"},
      {"C:/P/Q\\R/S", "WORK/", false, "P/\nP/Q/\nP/Q/R/\nP/Q/R/S/\nWORK/\n"},
      {"C:/P/Q/R/S/T", "WORK/", true, "WORK/\n"},
      {"/GAMES/NEW", "WORK/", false, "GAMES/\nGAMES/NEW/\nWORK/\n"},
      {"C:\\NEW\\", "WORK/", false, "NEW/\nWORK/\n"},
      {"C:\\F", "WORK/\nF", true, "F\nWORK/\n"},
      {"C:\\F\\SUB", "WORK/\nF", true, "F\nWORK/\n"},
      {"NEW*", "WORK/", true, "WORK/\n"},
      // The parent made in the first pass stays when the last name is refused.
      {"C:\\PARENT\\BAD*", "WORK/", true, "PARENT/\nWORK/\n"},
      {"", "WORK/", false, "WORK/\n"},
      {"C:\\", "WORK/", false, "WORK/\n"},
  };
  for (const auto& c : cases) {
    test_support::TempDir drive;
    Prepare(drive, c.before);
    auto machine = installer_test::StartMachine("C=" + drive.Path(), drive / "WORK", std::string(c.typed) + "\r");
    ::Run run(*machine);
    const auto end = EndOf([&] { CreateInstallDir(run); });
    EXPECT_EQ(drive.Listing(), c.madeOnDisk) << c.typed;
    if (c.stops) {
      EXPECT_EQ(end, 5) << c.typed;
      EXPECT_EQ(installer_test::Message(machine->Video()), "Could not create directory !") << c.typed;
      continue;
    }
    EXPECT_EQ(end, std::nullopt) << c.typed;
    EXPECT_EQ(run.InstallDir, c.typed);
    EXPECT_EQ(common::CurrentDir(machine->Fs()), "C:\\WORK") << c.typed;
    EXPECT_FALSE(run.PendingIo.Pending()) << c.typed;
  }
}

TEST(CreateInstallDir, OtherDriveAloneAndCurrentDriveGivenBack) {
  test_support::TempDir c, d;
  d.MakeDirs("GAMES");
  const std::string drives = "C=" + c.Path() + ";D=" + d.Path();
  const struct {
    const char* typed;
    const char* dirOfD;  // D:'s own directory stays where the change into it left it
  } cases[] = {{"D:", "D:\\"}, {"d:\\games", "D:\\GAMES"}};
  for (const auto& [typed, dirOfD] : cases) {
    auto machine = installer_test::StartMachine(drives, c.Path(), std::string(typed) + "\r");
    ::Run run(*machine);
    EXPECT_EQ(EndOf([&] { CreateInstallDir(run); }), std::nullopt) << typed;
    EXPECT_EQ(run.InstallDir, typed);
    EXPECT_EQ(common::CurrentDir(machine->Fs()), "C:\\") << typed;
    EXPECT_EQ(d.Listing(), "GAMES/\n") << typed;
    ASSERT_EQ(machine->Fs().SelectDrive('D'), platform::dos::kOk);
    EXPECT_EQ(common::CurrentDir(machine->Fs()), dirOfD) << typed;
  }
}

// The stop does not change back: the drive that the failed change into the
// destination selected is still the current drive.
TEST(CreateInstallDir, AStopLeavesTheDriveItChose) {
  test_support::TempDir c, d;
  auto machine = installer_test::StartMachine("C=" + c.Path() + ";D=" + d.Path(), c.Path(), "D:\\A\\B\\C\\D\\E\r");
  ::Run run(*machine);
  EXPECT_EQ(EndOf([&] { CreateInstallDir(run); }), 5);
  EXPECT_EQ(installer_test::Message(machine->Video()), "Could not create directory !");
  EXPECT_EQ(d.Listing(), "");
  EXPECT_EQ(common::CurrentDir(machine->Fs()), "D:\\");
}

TEST(CreateInstallDir, EscEndsAtOnceWithNothingMade) {
  test_support::TempDir drive;
  auto machine = installer_test::StartMachine("C=" + drive.Path(), drive.Path(), "C:\\NEW\x1b");
  ::Run run(*machine);
  EXPECT_EQ(EndOf([&] { CreateInstallDir(run); }), 1);
  EXPECT_EQ(drive.Listing(), "");
  // No message: the input box's prompt is still on row 14.
  EXPECT_EQ(installer_test::Message(machine->Video()), "Please enter directory to install the files :");
}

}  // namespace
