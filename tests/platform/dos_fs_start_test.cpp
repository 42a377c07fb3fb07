/*
 * Checks where a DosFs stands right after Start: the host's working directory becomes a current
 * drive and directory, and one that has no DOS form is refused with a message. StartIn does the
 * set-up for both tests: it makes the folders, parses the drive table and starts on the given
 * folder, leaving the reason for a refusal in error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_fs.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

// Starts on a table of C: at c/ and D: at c/cd/ (a drive inside another).
std::unique_ptr<platform::DosFs> StartIn(const TempDir& temp, const std::string& cwd, std::string& error) {
  temp.MakeDirs("c/cd");
  temp.MakeDirs(cwd);
  // Both drives' folders have to exist by now, since Parse refuses a missing one.
  const auto table = platform::DriveTable::Parse(("C=" + temp / "c" + ";D=" + temp / "c/cd").c_str(), temp.Path(), error);
  EXPECT_TRUE(table) << error;
  return platform::DosFs::Start(*table, temp / cwd, error);
}

TEST(DosFsStart, CurrentDriveIsTheLongestMatchAndOthersStartAtTheirRoot) {
  const struct {
    const char* cwd;
    const char* dir;
    const char* other;  // the other drive's current directory
  } cases[] = {
      {"c", "C:\\", "D:\\"},
      {"c/Games/New", "C:\\Games\\New", "D:\\"},
      {"c/cd/setup", "D:\\setup", "C:\\"},
      {"c/cdrom", "C:\\cdrom", "D:\\"},
      {"c/\xC3\x9C" "ber", "C:\\\x9A" "ber", "D:\\"},  // Ü is byte 154 to DOS
  };
  for (const auto& row : cases) {
    TempDir temp;
    std::string error;
    const auto fs = StartIn(temp, row.cwd, error);
    ASSERT_TRUE(fs) << row.cwd << ": " << error;
    EXPECT_EQ(fs->CurrentDir(), row.dir);
    EXPECT_EQ(fs->SelectDrive(row.dir[0] == 'C' ? 'd' : 'c'), platform::dos::kOk);
    EXPECT_EQ(fs->CurrentDir(), row.other);
  }
}

TEST(DosFsStart, RefusesACurrentDirectoryDosCannotName) {
  const std::string longName(60, 'x');
  const std::string tooDeep = "c/" + longName + "/" + longName + "/abc";
  for (const std::string& cwd : std::vector<std::string>{"elsewhere", "c/\xE6\x97\xA5", "c/a*b", "c/a:b", "c/a\\b", tooDeep}) {
    TempDir temp;
    std::string error;
    EXPECT_FALSE(StartIn(temp, cwd, error)) << cwd;
    EXPECT_NE(error.find("current directory"), std::string::npos) << error;
  }
  TempDir temp;
  std::string error;
  EXPECT_TRUE(StartIn(temp, "c/" + longName + "/" + longName + "/ab", error)) << "127 characters fit: " << error;
}

}  // namespace
