/*
 * Checks what DosFs does with symbolic links on the host: a link may lead anywhere inside the
 * mapped drives, even from C: to D:, but a path that leaves them is refused with kAccessDenied.
 * LinkedDrives lays out the files and links, and the two tests take the refused and the followed
 * ones in turn.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_fs.h"
#include "tests/platform/dos_fs_fixture.h"
#include "tests/support/resolution_modes.h"

namespace {

using dos_fs_test::Drives;
using dos_fs_test::ReadAll;
using dos_fs_test::WriteAll;
namespace dos = platform::dos;
namespace stdfs = std::filesystem;

// c/ holds links that lead outside every drive, inside it, and onto D:.
struct LinkedDrives : Drives {
  LinkedDrives() {
    temp.Write("outside/secret.txt", "secret");
    temp.Write("c/sub/f.txt", "inside");
    temp.Write("c/a.txt", "a");
    temp.Write("d/x.txt", "on d");
    stdfs::create_directory_symlink("../outside", temp / "c/out");
    stdfs::create_symlink(temp / "outside/secret.txt", temp / "c/outfile");
    // The target does not exist, so a Create that followed this link would make a new file outside
    // the drives.
    stdfs::create_symlink("../outside/new.txt", temp / "c/dangleout");
    stdfs::create_directory_symlink("sub", temp / "c/in");
    stdfs::create_directory_symlink(temp / "d", temp / "c/tod");
    stdfs::create_symlink("sub/new.txt", temp / "c/danglein");
    // Relative to c/sub this leads to c/sub/sub/deeper/x, which does not exist; a path through it
    // ends in error 3.
    stdfs::create_directory_symlink("sub/deeper/x", temp / "c/sub/loop");
  }
};

class DosFsLinks : public test_support::BothResolutions {};
VL_BOTH_RESOLUTIONS(DosFsLinks);

TEST_P(DosFsLinks, NothingOutsideTheDrivesIsReadOrWritten) {
  LinkedDrives d;
  auto& fs = d.Fs();
  // The listing covers outside/ too, so a file made or moved there would show in the comparison at
  // the end.
  const std::string before = d.temp.Listing();
  platform::DosHandle file;
  EXPECT_EQ(fs.OpenRead("out\\secret.txt", file), dos::kAccessDenied);
  EXPECT_EQ(fs.OpenRead("OUTFILE", file), dos::kAccessDenied);
  EXPECT_EQ(fs.OpenAppend("outfile", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("outfile", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("out\\new.txt", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("dangleout", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("sub\\..\\out\\x", file), dos::kAccessDenied);
  EXPECT_EQ(fs.MakeDir("out\\x"), dos::kAccessDenied);
  EXPECT_EQ(fs.Rename("a.txt", "out\\a.txt"), dos::kAccessDenied);
  EXPECT_EQ(fs.Rename("out\\secret.txt", "stolen.txt"), dos::kAccessDenied);
  EXPECT_EQ(fs.ChangeDir("out"), dos::kAccessDenied);
  // The refused ChangeDir must not have moved the current directory.
  EXPECT_EQ(fs.CurrentDir(), "C:\\");
  EXPECT_FALSE(fs.HostPath("out\\secret.txt"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(d.temp.Listing(), before);
  EXPECT_EQ(d.temp.Read("outside/secret.txt"), "secret");
}

TEST_P(DosFsLinks, LinksThatStayInsideAreFollowed) {
  LinkedDrives d;
  auto& fs = d.Fs();
  EXPECT_EQ(ReadAll(fs, "IN\\F.TXT"), "inside");
  EXPECT_EQ(ReadAll(fs, "tod\\x.txt"), "on d");
  EXPECT_EQ(WriteAll(fs, "danglein", "made"), dos::kOk);
  EXPECT_EQ(d.temp.Read("c/sub/new.txt"), "made");
  // Create wrote through the link to its target and did not put a plain file in the link's place.
  EXPECT_TRUE(stdfs::is_symlink(d.temp / "c/danglein"));
  EXPECT_EQ(ReadAll(fs, "sub\\loop\\x"), "error 3");
  EXPECT_EQ(fs.ChangeDir("in"), dos::kOk);
  // The current directory keeps the link's name, not that of the folder behind it.
  EXPECT_EQ(fs.CurrentDir(), "C:\\in");
  EXPECT_EQ(ReadAll(fs, "f.txt"), "inside");
  // The ".." is taken by name, from C:\in to C:\, and only then is tod followed onto D:.
  EXPECT_EQ(fs.HostPath("..\\tod\\y"), d.temp / "d/y");
}

}  // namespace
