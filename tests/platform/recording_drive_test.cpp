// The DOS file system over recordings of the drives: nothing reaches the
// folders, and every later call sees what the earlier ones did, as it would
// for real.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/dos_fs_fixture.h"

namespace {

using dos_fs_test::Drives;
using dos_fs_test::ReadAll;
using dos_fs_test::WriteAll;
namespace dos = platform::dos;

TEST(RecordingDrive, LaterCallsSeeTheFoldersAndFilesMadeThoughNoneIsOnTheDisk) {
  Drives drives;
  drives.temp.Write("c/old.txt", "old");
  drives.temp.Write("c/docs/readme.txt", "read me");
  const std::string before = drives.temp.Listing();
  platform::DosFs& fs = drives.Recorded();

  EXPECT_EQ(fs.MakeDir("C:\\APP"), dos::kOk);
  EXPECT_EQ(fs.MakeDir("c:\\app"), dos::kAccessDenied);  // there now, in any spelling
  EXPECT_TRUE(fs.IsDirectory("C:\\App"));
  EXPECT_EQ(fs.MakeDir("C:\\APP\\BIN\\X"), dos::kPathNotFound);
  EXPECT_EQ(WriteAll(fs, "C:\\APP\\a.txt", "abc"), dos::kOk);
  EXPECT_EQ(WriteAll(fs, "C:\\APP\\BIN\\a.txt", "abc"), dos::kPathNotFound);
  EXPECT_EQ(WriteAll(fs, "C:\\APP\\A.TXT\\b.txt", "abc"), dos::kPathNotFound);  // through a file
  EXPECT_EQ(WriteAll(fs, "C:\\APP", "abc"), dos::kAccessDenied);              // a folder
  EXPECT_EQ(WriteAll(fs, "C:\\DOCS\\new.txt", "abc"), dos::kOk);              // in a folder of the disk
  EXPECT_EQ(WriteAll(fs, "C:\\NUL", "abc"), dos::kOk);                        // a device, as ever

  // Renames carry what was made, and what lies in a folder made.
  EXPECT_EQ(fs.Rename("C:\\APP\\a.txt", "C:\\APP\\b.txt"), dos::kOk);
  EXPECT_EQ(fs.Rename("C:\\APP\\a.txt", "C:\\APP\\c.txt"), dos::kFileNotFound);
  EXPECT_EQ(fs.Rename("C:\\old.txt", "C:\\APP\\b.txt"), dos::kAccessDenied);  // never replaces
  EXPECT_EQ(fs.Rename("C:\\old.txt", "C:\\APP\\old.txt"), dos::kOk);
  EXPECT_EQ(WriteAll(fs, "C:\\old.txt", "x", true), dos::kFileNotFound);      // moved away
  EXPECT_EQ(fs.Rename("C:\\APP", "C:\\MOVED"), dos::kOk);
  EXPECT_EQ(WriteAll(fs, "C:\\MOVED\\b.txt", "more", true), dos::kOk);
  EXPECT_EQ(WriteAll(fs, "C:\\MOVED\\old.txt", "more", true), dos::kOk);
  EXPECT_FALSE(fs.IsDirectory("C:\\APP"));
  EXPECT_EQ(fs.Rename("C:\\MOVED", "C:\\MOVED\\IN"), dos::kAccessDenied);  // never into itself
  EXPECT_EQ(fs.SyncChangedDrives(), dos::kOk);

  EXPECT_EQ(ReadAll(fs, "C:\\docs\\readme.txt"), "read me");  // reads come from the disk
  EXPECT_EQ(drives.temp.Listing(), before);
  EXPECT_EQ(drives.temp.Read("c/old.txt"), "old");
}

// The files a run reads (the script, the pack) are refused as for real, and
// a copy out of them moves on as if the bytes had gone.
TEST(RecordingDrive, RefusesToCreateAFileOpenForReadingAndCopiesByMovingOn) {
  Drives drives;
  drives.temp.Write("c/setup.pak", "0123456789");
  platform::DosFs& fs = drives.Recorded();
  platform::DosHandle pack;
  ASSERT_EQ(fs.OpenRead("C:\\setup.pak", pack), dos::kOk);
  platform::DosHandle target;
  EXPECT_EQ(fs.Create("C:\\SETUP.PAK", target), dos::kAccessDenied);
  ASSERT_EQ(fs.Create("C:\\out.bin", target), dos::kOk);
  std::uint64_t copied = 0;
  EXPECT_EQ(fs.Copy(pack, target, 4, copied), dos::kOk);
  EXPECT_EQ(copied, 4U);
  EXPECT_EQ(fs.Copy(pack, target, 100, copied), dos::kOk);
  EXPECT_EQ(copied, 6U);  // the rest, then the end
  std::uint8_t byte = 0;
  std::size_t got = 1;
  EXPECT_EQ(fs.Read(pack, &byte, 1, got), dos::kOk);
  EXPECT_EQ(got, 0U);
  EXPECT_EQ(fs.Close(target), dos::kOk);
  EXPECT_EQ(fs.Close(pack), dos::kOk);
  EXPECT_FALSE(drives.temp.Exists("c/out.bin"));
}

}  // namespace

namespace {

// Where the recording and the drives once answered differently: the same
// calls on the drives and on a recording of them give the same codes.
TEST(RecordingDrive, AnswersAsTheDrivesDo) {
  for (const bool recorded : {false, true}) {
    Drives drives;
    drives.temp.Write("c/setup.ini", "[x]\r\n");
    std::filesystem::create_hard_link(drives.temp / "c/setup.ini", drives.temp / "outside/also.ini");
    platform::DosFs& fs = recorded ? drives.Recorded() : drives.Fs();
    EXPECT_EQ(WriteAll(fs, "C:\\SETUP.INI", "a=1\r\n", true), dos::kAccessDenied) << "recorded " << recorded;
    EXPECT_EQ(fs.MakeDir("C:\\APP"), dos::kOk);
    EXPECT_EQ(fs.ChangeDir("C:\\APP"), dos::kOk) << "recorded " << recorded;
    EXPECT_EQ(fs.CurrentDir(), "C:\\APP") << "recorded " << recorded;
  }
}

}  // namespace
