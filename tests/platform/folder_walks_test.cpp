// The walks to a folder are kept between files; a folder on the way changed
// from outside between two files must be found anew, exactly as a first walk
// would find it.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/platform/dos_fs_fixture.h"

namespace dos_fs_test {
namespace {

namespace fs = std::filesystem;

struct OutsideChange {
  const char* what;
  std::function<void(const test_support::TempDir&)> change;
  platform::DosError result;  // of creating C:\A\B\SECOND.TXT after it
  const char* lands;          // where SECOND.TXT is then, "" for nowhere
};

void PrintTo(const OutsideChange& change, std::ostream* out) { *out << change.what; }

class KeptWalks : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(KeptWalks, AFolderChangedBetweenTwoFilesIsWalkedAnew) {
  Drives drives;
  drives.temp.MakeDirs("c/A/B");
  platform::DosFs& dos = drives.Fs();
  ASSERT_EQ(WriteAll(dos, "C:\\A\\B\\FIRST.TXT", "1"), dos::kOk);
  GetParam().change(drives.temp);
  EXPECT_EQ(WriteAll(dos, "C:\\A\\B\\SECOND.TXT", "2"), GetParam().result);
  for (const char* place : {"c/A/B", "c/A/B/NEW", "c/a/B", "c/Z/B", "outside/A/B", "outside/B"}) {
    const bool expected = std::string(GetParam().lands) == place;
    EXPECT_EQ(drives.temp.Exists(std::string(place) + "/SECOND.TXT"), expected) << place;
  }
}

void Rename(const test_support::TempDir& temp, const std::string& from, const std::string& to) {
  fs::rename(temp / from, temp / to);
}

INSTANTIATE_TEST_SUITE_P(
    OutsideChanges, KeptWalks,
    ::testing::Values(
        OutsideChange{"nothing", [](const auto&) {}, dos::kOk, "c/A/B"},
        OutsideChange{"the last folder swapped for a new one",
                      [](const auto& temp) {
                        Rename(temp, "c/A/B", "c/A/OLD");
                        temp.MakeDirs("c/A/B");
                      },
                      dos::kOk, "c/A/B"},
        OutsideChange{"a folder above moved out of the drive",
                      [](const auto& temp) { Rename(temp, "c/A", "outside/A"); }, dos::kPathNotFound, ""},
        OutsideChange{"a folder above swapped for a link leading outside",
                      [](const auto& temp) {
                        Rename(temp, "c/A", "c/Z");
                        temp.MakeDirs("outside/B");
                        fs::create_directory_symlink(temp / "outside", temp / "c/A");
                      },
                      dos::kAccessDenied, ""},
        OutsideChange{"the exact spelling of a folder above made beside it",
                      [](const auto& temp) { temp.MakeDirs("c/a/B"); }, dos::kOk, "c/A/B"},
        OutsideChange{"a folder above renamed within the drive",
                      [](const auto& temp) { Rename(temp, "c/A", "c/Z"); }, dos::kPathNotFound, ""}),
    [](const auto& info) {
      std::string name;
      for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The exact spelling wins once it is there, kept walk or not: C:\a\B after
// "a" appeared beside "A".
TEST(KeptWalksSpelling, TheExactSpellingMadeLaterIsTakenAtOnce) {
  Drives drives;
  drives.temp.MakeDirs("c/A/B");
  platform::DosFs& dos = drives.Fs();
  ASSERT_EQ(WriteAll(dos, "C:\\a\\B\\FIRST.TXT", "1"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/A/B/FIRST.TXT"));
  drives.temp.MakeDirs("c/a/B");
  ASSERT_EQ(WriteAll(dos, "C:\\a\\B\\SECOND.TXT", "2"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/a/B/SECOND.TXT"));
  EXPECT_FALSE(drives.temp.Exists("c/A/B/SECOND.TXT"));
}

// The run's own rename of a folder: the old path leads nowhere, the new one there.
TEST(KeptWalksSpelling, AFolderTheRunRenamedIsFoundUnderItsNewName) {
  Drives drives;
  drives.temp.MakeDirs("c/A/B");
  platform::DosFs& dos = drives.Fs();
  ASSERT_EQ(WriteAll(dos, "C:\\A\\B\\FIRST.TXT", "1"), dos::kOk);
  ASSERT_EQ(dos.Rename("C:\\A", "C:\\Z"), dos::kOk);
  EXPECT_EQ(WriteAll(dos, "C:\\A\\B\\SECOND.TXT", "2"), dos::kPathNotFound);
  EXPECT_EQ(WriteAll(dos, "C:\\Z\\B\\SECOND.TXT", "2"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/Z/B/SECOND.TXT"));
}

}  // namespace
}  // namespace dos_fs_test
