// Folders on the way changed from outside between two files: the kernel's
// answer for the second file decides, and the name tables that disagree
// with it are listed again, so the file lands where a first lookup would
// put it, or nowhere. In both ways of resolving names.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/platform/dos_fs_fixture.h"
#include "tests/support/resolution_modes.h"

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

using test_support::Resolution;

class OutsideChanges : public ::testing::TestWithParam<std::tuple<OutsideChange, Resolution>> {
 protected:
  const OutsideChange& Change() const { return std::get<0>(GetParam()); }

 private:
  test_support::ForcedResolution forced_{std::get<1>(GetParam())};
};

TEST_P(OutsideChanges, AFolderChangedBetweenTwoFilesIsFoundAnew) {
  Drives drives;
  drives.temp.MakeDirs("c/A/B");
  platform::DosFs& dos = drives.Fs();
  ASSERT_EQ(WriteAll(dos, "C:\\A\\B\\FIRST.TXT", "1"), dos::kOk);
  Change().change(drives.temp);
  EXPECT_EQ(WriteAll(dos, "C:\\A\\B\\SECOND.TXT", "2"), Change().result);
  for (const char* place : {"c/A/B", "c/A/B/NEW", "c/a/B", "c/Z/B", "outside/A/B", "outside/B"}) {
    const bool expected = std::string(Change().lands) == place;
    EXPECT_EQ(drives.temp.Exists(std::string(place) + "/SECOND.TXT"), expected) << place;
  }
}

void Rename(const test_support::TempDir& temp, const std::string& from, const std::string& to) {
  fs::rename(temp / from, temp / to);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OutsideChanges,
    ::testing::Combine(::testing::Values(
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
                       ::testing::Values(Resolution::kKernel, Resolution::kWalk)),
    [](const auto& info) {
      std::string name;
      for (const char c : std::string(std::get<0>(info.param).what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name + (std::get<1>(info.param) == Resolution::kKernel ? "_KernelLookup" : "_DescriptorWalk");
    });

class Listings : public test_support::BothResolutions {};
VL_BOTH_RESOLUTIONS(Listings);

// Each folder is listed once a run: a spelling that another program makes
// beside a name during the run is seen by the next run (or once the kernel's
// answer sends the run to list that folder again), and until then the file
// goes where the listing said, inside the drive.
TEST_P(Listings, AnExactSpellingMadeDuringTheRunIsTakenByTheNextRun) {
  Drives drives;
  drives.temp.MakeDirs("c/A/B");
  ASSERT_EQ(WriteAll(drives.Fs(), "C:\\a\\B\\FIRST.TXT", "1"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/A/B/FIRST.TXT"));
  drives.temp.MakeDirs("c/a/B");
  ASSERT_EQ(WriteAll(*drives.fs, "C:\\a\\B\\SECOND.TXT", "2"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/A/B/SECOND.TXT"));
  ASSERT_EQ(WriteAll(drives.Fs(), "C:\\a\\B\\THIRD.TXT", "3"), dos::kOk);
  EXPECT_TRUE(drives.temp.Exists("c/a/B/THIRD.TXT"));
  EXPECT_FALSE(drives.temp.Exists("c/A/B/THIRD.TXT"));
}

// The run's own rename of a folder: the old path leads nowhere, the new one there.
TEST_P(Listings, AFolderTheRunRenamedIsFoundUnderItsNewName) {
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

namespace dos_fs_test {
namespace {

// Names another program makes in a folder already listed: an exclusive
// create that meets one takes the existing file (cut and rewritten), and a
// file to be read that the listing lacks is looked for in a new listing.
TEST_P(Listings, NamesMadeOutsideAfterTheListingAreFound) {
  Drives drives;
  drives.temp.MakeDirs("c/A");
  platform::DosFs& dos = drives.Fs();
  ASSERT_EQ(WriteAll(dos, "C:\\A\\FIRST.TXT", "1"), dos::kOk);
  drives.temp.Write("c/A/LATE.TXT", "made outside");
  drives.temp.Write("c/A/READ.TXT", "read me");
  EXPECT_EQ(WriteAll(dos, "C:\\A\\LATE.TXT", "new"), dos::kOk);
  EXPECT_EQ(drives.temp.Read("c/A/LATE.TXT"), "new");
  EXPECT_EQ(ReadAll(dos, "C:\\A\\read.txt"), "read me");
  EXPECT_EQ(ReadAll(dos, "C:\\A\\NONE.TXT"), "error 2");
}

}  // namespace
}  // namespace dos_fs_test
