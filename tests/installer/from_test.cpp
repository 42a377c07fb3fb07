// --from: where a run starts instead of the host's current directory. A DOS
// path of a mapped drive, or a host folder, image or archive on the drive
// that maps or holds it, else on the first letter the table leaves free;
// every way it names no place to start is a start-up error that touches
// nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/media_images.h"
#include "tests/support/media_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"
#include "tests/support/whole_run.h"

namespace {

using test_support::TempDir;

// temp: c/ (the emulator's C:, the package also in c/games/pkg), pkg/ (the
// package in a folder of no drive), disk1.img (it on a floppy), junk.img
// (bytes nothing reads).
struct Places {
  TempDir temp;
  std::string floppy = temp / "disk1.img";
  Places() {
    test_support::LayMediaTarget(temp / "c");
    test_support::WriteMediaPackage(temp / "c/games/pkg");
    test_support::WriteMediaPackage(temp / "pkg");
    temp.MakeDirs("pkg/Sub Folder");
    temp.Write("junk.img", fault::Pattern(20000));
  }
  bool MakeFloppy() const { return test_support::MakeFloppy(floppy, temp / "pkg") == ""; }
};

// Where a machine started with --from stands: its current directory, or
// the start-up error.
std::string StartedAt(const std::optional<std::string>& drives, const std::string& hostCwd, const std::string& from) {
  test_support::MachineBuilder builder(hostCwd);
  if (drives) builder.Drives(*drives);
  std::string error;
  const auto machine = builder.From(from).Start(error);
  return machine ? machine->Fs().CurrentDir() : "error: " + error;
}

TEST(From, StartsOnTheDriveThatMapsOrHoldsThePlaceElseOnTheFirstFreeLetter) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  Places places;
  ASSERT_TRUE(places.MakeFloppy());
  const TempDir& temp = places.temp;
  const std::string c = temp / "c";
  const std::string table = "C=" + c + ";D=" + temp / "pkg";
  const struct {
    const char* what;
    std::optional<std::string> drives;
    std::string hostCwd;
    std::string from;
    std::string at;
  } cases[] = {
      {"a mapped drive", table, temp.Path(), "d:", "D:\\"},
      {"a folder of a mapped drive", table, temp.Path(), "D:\\sub folder\\", "D:\\Sub Folder"},
      {"a folder of an image drive", "C=" + c + ";E=" + places.floppy, temp.Path(), "E:/SUB FOLDER", "E:\\Sub Folder"},
      {"a drive's own folder", table, temp.Path(), temp / "pkg", "D:\\"},
      {"a folder inside a drive's folder", table, temp.Path(), temp / "c/games/pkg", "C:\\games\\pkg"},
      {"a relative folder, from the current directory", table, c, "games/pkg", "C:\\games\\pkg"},
      {"an image the table maps", "C=" + c + ";D=" + places.floppy, temp.Path(), places.floppy, "D:\\"},
      {"an image no drive maps", table, temp.Path(), places.floppy, "A:\\"},
      {"an image past the letters taken", "A=" + c + ";B=" + temp / "pkg", temp.Path(), places.floppy, "C:\\"},
      {"a folder no drive holds", "C=" + c, temp.Path(), temp / "pkg", "A:\\"},
      {"an image, the table unset", std::nullopt, c, places.floppy, "A:\\"},
      {"a folder of C:, the table unset", std::nullopt, c, temp / "c/games", "C:\\games"},
  };
  for (const auto& row : cases)
    EXPECT_EQ(StartedAt(row.drives, row.hostCwd, row.from), row.at) << row.what;
}

// The README's case: the current directory is the emulator's C:, the table
// unset, the package on a floppy image: it becomes A:, C: stays the folder.
TEST(From, InstallsFromAFloppyIntoTheCurrentDirectorysDrive) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  Places places;
  ASSERT_TRUE(places.MakeFloppy());
  const std::string digest = test_support::FileDigest(places.floppy);
  const auto outcome = test_support::RunWhole(std::nullopt, places.temp / "c", "",
                                              {"--from", places.floppy, "--dir", "C:\\GAME"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.startError << fault::ScreenText(outcome);
  EXPECT_EQ(places.temp.Read("c/GAME/bin/tool.exe"), test_support::MediaPack().substr(0, 200000));
  EXPECT_EQ(places.temp.Read("c/docs/readme.txt"), test_support::MediaPack().substr(200000));
  EXPECT_EQ(places.temp.Read("c/config/setup.ini"), "[setup]\r\nlanguage=en\r\npath=C:\\GAME\r\n");
  EXPECT_EQ(test_support::FileDigest(places.floppy), digest);
}

TEST(From, APlaceThatCannotStartTheRunIsAStartUpErrorThatTouchesNothing) {
  Places places;
  const TempDir& temp = places.temp;
  const std::string c = temp / "c";
  std::string everyLetter;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    temp.MakeDirs(std::string("all/") + letter);
    everyLetter += std::string(1, letter) + "=" + temp / "all" + "/" + letter + ";";
  }
  const struct {
    const char* what;
    std::optional<std::string> drives;
    std::vector<std::string> arguments;
    const char* said;  // in the one line
  } cases[] = {
      {"a path that names nothing", "C=" + c, {"--from", temp / "missing.img"}, "No such file"},
      {"the same, the table unset", std::nullopt, {"--from", temp / "missing"}, "No such file"},
      {"an unmapped letter", "C=" + c, {"--from", "E:\\"}, "drive E: is not mapped"},
      {"a folder that is not there", "C=" + c, {"--from", "C:\\NOPE"}, "is no folder of drive C:"},
      {"a file, not a folder", "C=" + c, {"--from", "C:\\config\\setup.ini"}, "is no folder of drive C:"},
      {"an image nothing reads", "C=" + c, {"--from", temp / "junk.img"}, "not an ISO 9660 image"},
      {"the same, the table unset", std::nullopt, {"--from", temp / "junk.img"}, "not an ISO 9660 image"},
      {"neither a folder nor an image", "C=" + c, {"--from", "/dev/null"}, "neither a folder nor an image"},
      {"no letter left", everyLetter, {"--from", temp / "pkg"}, "no drive letter is left"},
      {"--from without its place", "C=" + c, {"--from"}, "--from needs"},
      {"--from= empty", "C=" + c, {"--from="}, "--from needs"},
      {"--from twice", "C=" + c, {"--from", temp / "pkg", "--from=" + temp / "pkg"}, "--from given twice"},
  };
  for (const auto& row : cases) {
    const vlfuzz::TreeSnapshot before = vlfuzz::Snapshot(temp.Path());
    const auto outcome = test_support::RunWhole(row.drives, c, "C:\\APP\r", row.arguments);
    EXPECT_EQ(outcome.exitCode, -1) << row.what;
    EXPECT_NE(outcome.startError.find(row.said), std::string::npos) << row.what << ": " << outcome.startError;
    EXPECT_EQ(outcome.startError.find('\n'), std::string::npos) << row.what;
    EXPECT_EQ(vlfuzz::Difference(before, vlfuzz::Snapshot(temp.Path())), "") << row.what;
  }
}

}  // namespace
