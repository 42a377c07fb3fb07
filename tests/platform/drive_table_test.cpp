/*
 * Tests how a setting such as "C=folder;D=image" becomes a DriveTable, and the questions asked of
 * it afterwards. Parse resolves relative folders against the directory it is given and follows
 * links, files a regular file under images and a directory under folders, and on a bad entry
 * returns nothing and explains itself in error. Drives are numbered from 0 for A:.
 */
#include "platform/drive_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

using platform::DriveTable;
using test_support::TempDir;

TEST(DriveTable, MapsLettersToResolvedFolders) {
  TempDir temp;
  temp.MakeDirs("c");
  temp.MakeDirs("cd/disc");
  std::filesystem::create_directory_symlink(temp / "cd/disc", temp / "cdlink");
  std::string error;
  // Either case, a relative folder, a link, and a trailing ';'.
  const auto table = DriveTable::Parse(("c=" + temp / "c" + ";D=cdlink;").c_str(), temp.Path(), error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->folders[2], temp / "c");
  EXPECT_EQ(table->folders[3], temp / "cd/disc");
  // Walking all 26 letters shows that the trailing ';' added no drive of its own.
  for (int drive = 0; drive < 26; ++drive) EXPECT_EQ(table->Mapped(drive), drive == 2 || drive == 3) << drive;
}

// A regular file is an image or archive: what it holds is read when the
// drives are set up, not here.
TEST(DriveTable, AFileIsAnImageDriveAndNoFolder) {
  TempDir temp;
  temp.MakeDirs("c");
  temp.Write("floppies/disk1.img", "whatever it holds");
  std::filesystem::create_symlink(temp / "floppies/disk1.img", temp / "disk.lnk");
  std::string error;
  const auto table = DriveTable::Parse(("C=c;a=" + temp / "floppies/disk1.img" + ";D=disk.lnk").c_str(), temp.Path(), error);
  ASSERT_TRUE(table) << error;
  EXPECT_TRUE(table->IsFolder(2));
  for (const int drive : {0, 3}) {
    EXPECT_TRUE(table->IsImage(drive) && table->Mapped(drive) && !table->IsFolder(drive)) << drive;
    EXPECT_EQ(table->images[static_cast<std::size_t>(drive)], temp / "floppies/disk1.img");
  }
  // A: and D: reach the same file, D: through a link; the lower drive number is the answer.
  EXPECT_EQ(table->DriveOfImage(temp / "floppies/disk1.img"), 0);
  EXPECT_EQ(table->DriveOfImage(temp / "c"), -1);
  std::string rest;
  EXPECT_EQ(table->DriveHolding(temp / "floppies/disk1.img", rest), -1) << "an image holds no host path";
  // A: is taken by the image, so B: is the first letter left.
  EXPECT_EQ(table->FirstFree(), 1);
}

TEST(DriveTable, UnsetMapsCToTheCurrentDirectory) {
  TempDir temp;
  std::string error;
  // A null setting means unset and gets the default; an empty one is refused, as the last row of
  // the table of bad settings shows.
  const auto table = DriveTable::Parse(nullptr, temp.Path(), error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->folders[2], temp.Path());
  EXPECT_FALSE(table->Mapped(3));
}

TEST(DriveTable, RefusesBadTablesNamingTheEntry) {
  TempDir temp;
  temp.MakeDirs("c");
  const std::string c = temp / "c";
  const struct {
    std::string setting;
    std::string named;  // the message quotes this
  } cases[] = {
      {"C", "\"C\""},
      {"=" + c, "\"=" + c + "\""},
      {"1=" + c, "\"1=" + c + "\""},
      {"C:" + c, "\"C:" + c + "\""},
      {"C=", "\"C=\""},
      {"C=" + c + ";;D=" + c, "empty entry"},
      {"C=" + c + ";c=" + c, "\"c=" + c + "\""},
      {"C=" + temp / "missing", "missing"},
      {"C=/dev/null", "neither a folder nor an image"},
      {"", "maps no drive"},
  };
  // The message has to quote the entry at fault as it was written: for C: mapped twice that is the
  // second one, with its small c.
  for (const auto& row : cases) {
    std::string error;
    EXPECT_FALSE(DriveTable::Parse(row.setting.c_str(), temp.Path(), error)) << row.setting;
    EXPECT_NE(error.find(row.named), std::string::npos) << row.setting << " gave: " << error;
    // The message must stay on a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(DriveTable, DriveHoldingTakesTheLongestMatchOnNameBoundaries) {
  // The table is filled by hand, without Parse, so the match depends on the path text alone.
  DriveTable table;
  table.folders[2] = "/srv/dos";
  table.folders[3] = "/srv/dos/cd";
  table.folders[4] = "/";
  const struct {
    const char* path;
    int drive;
    const char* rest;
  } cases[] = {
      {"/srv/dos", 2, ""},
      {"/srv/dos/games/x", 2, "games/x"},
      {"/srv/dos/cd/setup", 3, "setup"},
      {"/srv/dos/cdrom", 2, "cdrom"},
      {"/srv/doswin", 4, "srv/doswin"},
  };
  for (const auto& row : cases) {
    std::string rest;
    // The rest comes back without a leading slash. /srv/doswin begins with the letters of /srv/dos
    // but goes on within the same name, so it falls to the drive on "/".
    EXPECT_EQ(table.DriveHolding(row.path, rest), row.drive) << row.path;
    EXPECT_EQ(rest, row.rest) << row.path;
  }
  // An empty folder means an unmapped drive, and with the root gone nothing holds the path.
  table.folders[4].clear();
  std::string rest;
  EXPECT_EQ(table.DriveHolding("/srv/doswin", rest), -1);
}

}  // namespace
