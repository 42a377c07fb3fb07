// Why an operation failed, beside its DOS code: every refusal of a rename
// and of an append, where one code stands for several reasons.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/dos_fs_fixture.h"

namespace {

using dos_fs_test::Drives;
namespace dos = platform::dos;
using platform::Refusal;

// Byte B0 of code page 437 is a shading block that takes three bytes in UTF-8, so 86 of them pass
// the usual host limit of 255 bytes per name, while 85 would just fit. As DOS bytes the name is
// only 86 long.
const std::string kTooLong(86, '\xB0');  // 258 bytes on the host

struct Refused : Drives {
  Refused() {
    temp.Write("c/a.txt", "a");
    temp.Write("c/B.txt", "b");
    temp.Write("c/setup.ini", "[x]\r\n");
    temp.Write("c/linked.ini", "[x]\r\n");
    temp.MakeDirs("c/sub");
    // The second link lies in a folder no drive maps, so an append through C: would also change a
    // file outside the drives.
    std::filesystem::create_hard_link(temp / "c/linked.ini", temp / "outside/linked.ini");
    // The target is relative to the folder c, so the link leads from inside drive C: to the
    // unmapped folder.
    std::filesystem::create_directory_symlink("../outside", temp / "c/out");
  }
};

// Access denied and path not found each stand for five rows here, so only the refusal tells those
// apart.
TEST(DosFsRefusals, EachRefusalOfARenameIsTold) {
  const struct {
    const char* from;
    std::string to;
    platform::DosError code;
    Refusal why;
  } cases[] = {
      {"a.txt", "d:\\a.txt", dos::kNotSameDevice, Refusal::kOtherDrive},
      {"nul", "x", dos::kAccessDenied, Refusal::kDeviceOrRoot},
      {"a.txt", "C:\\", dos::kAccessDenied, Refusal::kDeviceOrRoot},
      {"missing", "y", dos::kFileNotFound, Refusal::kMissing},
      {"a.txt", "b.TXT", dos::kAccessDenied, Refusal::kExists},
      {"sub", "SUB\\IN", dos::kAccessDenied, Refusal::kIntoItself},
      {"nodir\\a.txt", "y", dos::kPathNotFound, Refusal::kPathMissing},
      {"a.txt", "a.txt\\y", dos::kPathNotFound, Refusal::kPathMissing},
      {"a*.txt", "y", dos::kPathNotFound, Refusal::kBadName},
      {"q:\\a", "y", dos::kPathNotFound, Refusal::kNoDrive},
      {"a.txt", kTooLong, dos::kPathNotFound, Refusal::kNameTooLong},
      {"a.txt", "out\\a.txt", dos::kAccessDenied, Refusal::kAccessDenied},
  };
  for (const auto& row : cases) {
    // A fresh tree for each row, so a rename that wrongly succeeded cannot disturb the rows after
    // it.
    Refused d;
    // This reference ends when Recorded() below replaces the file system held by d, so it must not
    // be used after that.
    auto& fs = d.Fs();
    EXPECT_EQ(fs.Rename(row.from, row.to), row.code) << row.from << " -> " << row.to;
    EXPECT_EQ(fs.LastRefusal(), row.why) << row.from << " -> " << row.to;
    // Recorded, the same.
    auto& recorded = d.Recorded();
    EXPECT_EQ(recorded.Rename(row.from, row.to), row.code) << row.from << " -> " << row.to << ", recorded";
    EXPECT_EQ(recorded.LastRefusal(), row.why) << row.from << " -> " << row.to << ", recorded";
  }
}

TEST(DosFsRefusals, EachRefusalOfAnAppendIsTold) {
  const struct {
    const char* name;
    platform::DosError code;
    Refusal why;
  } cases[] = {
      {"missing.ini", dos::kFileNotFound, Refusal::kMissing},
      {"nodir\\setup.ini", dos::kPathNotFound, Refusal::kPathMissing},
      {"sub", dos::kAccessDenied, Refusal::kNotAFile},
      {"LINKED.INI", dos::kAccessDenied, Refusal::kSeveralLinks},
      {"out\\linked.ini", dos::kAccessDenied, Refusal::kAccessDenied},
      {"set?p.ini", dos::kPathNotFound, Refusal::kBadName},
      {"q:\\setup.ini", dos::kPathNotFound, Refusal::kNoDrive},
  };
  for (const bool recorded : {false, true}) {
    Refused d;
    auto& fs = recorded ? d.Recorded() : d.Fs();
    // The rows share one file system, since a refused append is expected to change nothing. The
    // linked file appears twice: under its own name its link count is the reason, through the
    // symbolic link the way out of the drive is.
    for (const auto& row : cases) {
      platform::DosHandle file;
      EXPECT_EQ(fs.OpenAppend(row.name, file), row.code) << row.name << (recorded ? ", recorded" : "");
      EXPECT_EQ(fs.LastRefusal(), row.why) << row.name << (recorded ? ", recorded" : "");
      EXPECT_FALSE(file.IsOpen());
    }
    // A success leaves the reason of the last failure as it was.
    EXPECT_EQ(dos_fs_test::WriteAll(fs, "setup.ini", "a=1\r\n", true), dos::kOk);
    // This is the reason of the table's last row, the unknown drive q:, so a row added at the end
    // changes the expected value.
    EXPECT_EQ(fs.LastRefusal(), Refusal::kNoDrive);
  }
}

TEST(DosFsRefusals, ACreateOverAFileThisRunReadsOrOverAFolderIsTold) {
  Refused d;
  auto& fs = d.Fs();
  platform::DosHandle reading;
  ASSERT_EQ(fs.OpenRead("setup.ini", reading), dos::kOk);
  platform::DosHandle file;
  // The handle opened above stays open until the end of the test, and the other spelling must
  // still be recognised as the same file.
  EXPECT_EQ(fs.Create("SETUP.INI", file), dos::kAccessDenied);
  EXPECT_EQ(fs.LastRefusal(), Refusal::kInUse);
  EXPECT_EQ(fs.Create("sub", file), dos::kAccessDenied);
  EXPECT_EQ(fs.LastRefusal(), Refusal::kNotAFile);
  EXPECT_EQ(fs.Close(reading), dos::kOk);
}

}  // namespace
