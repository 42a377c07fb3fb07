// The image drive under the DOS layer, over images made by the real tools:
// the folders' names found as on folders, reads and directory changes that
// work, every change refused as by a write-protected disk, the image's runs
// offered to the kernel's copy where the bytes lie in it as they are, a
// recording that reads through it, and damaged data failing as the data
// error. The image never changes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/dos_fs.h"
#include "platform/drive_table.h"
#include "platform/image_drive.h"
#include "platform/recording_drive.h"
#include "platform/table_drives.h"
#include "tests/platform/dos_fs_fixture.h"
#include "tests/platform/volume_fixture.h"
#include "tests/support/media_images.h"
#include "tests/support/temp_dir.h"

namespace {

namespace dos = platform::dos;
using platform::Refusal;
using volume_test::Pattern;

constexpr std::size_t kBig = 150000;

// C: a host folder, A: the image of a small tree: README.TXT, Install\BIG.BIN
// (large enough for the kernel's copy).
struct OnImage {
  test_support::TempDir temp;
  std::string image;
  std::string digest;
  std::shared_ptr<platform::ImageDrive> drive;
  std::unique_ptr<platform::DosFs> fs;

  // damage: done to the image before it is opened.
  explicit OnImage(const test_support::MediumKind& kind, bool recorded = false,
                   const std::function<void(const std::string&)>& damage = {})
      : image(temp / kind.file) {
    temp.Write("tree/README.TXT", "read me\r\n");
    temp.Write("tree/Install/BIG.BIN", Pattern(kBig, 3));
    temp.MakeDirs("c");
    EXPECT_EQ(kind.make(image, temp / "tree"), "");
    if (damage) damage(image);
    digest = test_support::FileDigest(image);
    std::string error;
    auto table = platform::DriveTable::Parse(("C=" + temp / "c" + ";A=" + image).c_str(), temp.Path(), error);
    EXPECT_TRUE(table) << error;
    auto drives = platform::TableDrives(*table, error);
    EXPECT_TRUE(drives) << error;
    drive = std::dynamic_pointer_cast<platform::ImageDrive>((*drives)[0]);
    if (recorded) drives = platform::Recordings(*drives);
    fs = platform::DosFs::Over(std::move(*drives), platform::DosStart{2, {}});
  }
  ~OnImage() { EXPECT_EQ(test_support::FileDigest(image), digest) << image; }
  OnImage(const OnImage&) = delete;
  OnImage& operator=(const OnImage&) = delete;
};

class ImageDriveKinds : public ::testing::TestWithParam<test_support::MediumKind> {
 protected:
  void SetUp() override {
    if (const std::string missing = test_support::MissingTool(GetParam().tools); !missing.empty())
      GTEST_SKIP() << missing << " is missing (scripts/ensure-deps test)";
  }
};

TEST_P(ImageDriveKinds, ReadsAndEntersFoldersAndRefusesEveryChange) {
  OnImage on(GetParam());
  ASSERT_TRUE(on.drive);
  platform::DosFs& fs = *on.fs;
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "a:\\readme.txt"), "read me\r\n");
  EXPECT_EQ(fs.SelectDrive('a'), dos::kOk);
  EXPECT_EQ(fs.ChangeDir("INSTALL"), dos::kOk);
  EXPECT_TRUE(fs.CurrentDir() == "A:\\Install" || fs.CurrentDir() == "A:\\INSTALL") << fs.CurrentDir();
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "big.bin"), Pattern(kBig, 3));
  EXPECT_TRUE(fs.IsDirectory("A:\\install"));
  EXPECT_EQ(fs.ChangeDir("A:\\README.TXT"), dos::kPathNotFound);
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\MISSING.TXT"), "error " + std::to_string(dos::kFileNotFound));
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\NONE\\X.TXT"), "error " + std::to_string(dos::kPathNotFound));

  platform::DosHandle file;
  const std::pair<const char*, std::function<platform::DosError()>> changes[] = {
      {"create over a file", [&] { return fs.Create("A:\\README.TXT", file); }},
      {"create a new file", [&] { return fs.Create("A:\\INSTALL\\NEW.TXT", file); }},
      {"append", [&] { return fs.OpenAppend("a:\\readme.txt", file); }},
      {"make a folder", [&] { return fs.MakeDir("A:\\NEW"); }},
      {"rename", [&] { return fs.Rename("A:\\README.TXT", "A:\\OLD.TXT"); }},
      {"rename a folder", [&] { return fs.Rename("A:\\INSTALL", "A:\\SETUP"); }},
  };
  for (const auto& [what, change] : changes) {
    EXPECT_EQ(change(), dos::kWriteProtected) << what;
    EXPECT_EQ(fs.LastRefusal(), Refusal::kWriteProtected) << what;
  }
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(fs.MakeDir("A:\\install"), dos::kAccessDenied) << "there already";
  EXPECT_EQ(fs.Rename("A:\\README.TXT", "C:\\README.TXT"), dos::kNotSameDevice);
  EXPECT_EQ(fs.SyncChangedDrives(), dos::kOk);
}

// A copy into a host folder's file: the file's bytes as they lie in the
// image where they do (FAT, ISO 9660), read through where they are packed.
TEST_P(ImageDriveKinds, ACopyOutTakesTheImagesRunsWhereTheBytesLieAsTheyAre) {
  OnImage on(GetParam());
  ASSERT_TRUE(on.drive);
  platform::DosFs& fs = *on.fs;
  platform::DosHandle from;
  platform::DosHandle to;
  ASSERT_EQ(fs.OpenRead("A:\\INSTALL\\BIG.BIN", from), dos::kOk);
  ASSERT_EQ(fs.Create("C:\\BIG.BIN", to), dos::kOk);

  platform::Drive::Extent extent;
  const bool offered = on.drive->OfferExtent(from.file, extent);
  const std::string kind = on.drive->Kind();
  const bool inPlace = kind.find("FAT") != std::string::npos || kind.find("ISO") != std::string::npos;
  EXPECT_EQ(offered, inPlace) << kind;
  if (offered) {
    EXPECT_EQ(extent.offset, test_support::FindInFile(on.image, Pattern(kBig, 3).substr(0, 64))) << kind;
    EXPECT_GT(extent.length, 0U);
    EXPECT_FALSE(extent.atPosition);
  }
  std::uint64_t copied = 0;
  std::uint64_t rest = 0;
  EXPECT_EQ(fs.Copy(from, to, 70000, copied), dos::kOk);
  EXPECT_EQ(fs.Copy(from, to, kBig, rest), dos::kOk);
  EXPECT_EQ(copied + rest, kBig);
  EXPECT_EQ(fs.Close(to), dos::kOk);
  EXPECT_EQ(fs.Close(from), dos::kOk);
  EXPECT_TRUE(on.temp.Read("c/BIG.BIN") == Pattern(kBig, 3)) << kind;
}

// A recording over the image (vlpack's drives) reads its files and keeps
// what a run writes there in memory, as over a folder.
TEST_P(ImageDriveKinds, ARecordingOverTheImageReadsItAndKeepsItsChanges) {
  OnImage on(GetParam(), true);
  platform::DosFs& fs = *on.fs;
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\Install\\big.bin"), Pattern(kBig, 3));
  EXPECT_EQ(fs.MakeDir("A:\\APP"), dos::kOk);
  EXPECT_EQ(dos_fs_test::WriteAll(fs, "A:\\APP\\README.TXT", "new"), dos::kOk);
  EXPECT_EQ(dos_fs_test::WriteAll(fs, "A:\\README.TXT", "more\r\n", true), dos::kOk);
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\app\\readme.txt"), "new");
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\README.TXT"), "read me\r\nmore\r\n");
}

INSTANTIATE_TEST_SUITE_P(Media, ImageDriveKinds, ::testing::ValuesIn(test_support::MediumKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageDrive, DamagedDataFailsItsReadsAndCopiesAsTheDataError) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  // BIG.BIN's chain ends in its second cluster.
  OnImage on(test_support::MediumKinds().front(), false, [](const std::string& image) {
    const std::uint32_t first = test_support::FirstClusterOf(image, "BIG     BIN");
    ASSERT_NE(first, 0U);
    ASSERT_TRUE(test_support::SetFloppyFat(image, first + 1, 0xFFF));
  });
  platform::DosFs& fs = *on.fs;
  platform::DosHandle from;
  platform::DosHandle to;
  ASSERT_EQ(fs.OpenRead("A:\\INSTALL\\BIG.BIN", from), dos::kOk);
  std::uint8_t byte = 0;
  std::size_t got = 0;
  EXPECT_EQ(fs.Read(from, &byte, 1, got), dos::kDataError);
  EXPECT_EQ(fs.LastRefusal(), Refusal::kDataError);
  ASSERT_EQ(fs.Create("C:\\BIG.BIN", to), dos::kOk);
  std::uint64_t copied = 0;
  EXPECT_EQ(fs.Copy(from, to, kBig, copied), dos::kDataError);
  EXPECT_EQ(copied, 0U);
  EXPECT_EQ(fs.Close(to), dos::kOk);
  EXPECT_EQ(fs.Close(from), dos::kOk);
  EXPECT_EQ(dos_fs_test::ReadAll(fs, "A:\\README.TXT"), "read me\r\n") << "the rest reads";
}

// An empty file whose entry names a cluster holds a chain its size does not
// need: its reads fail, and they fail as well through a recording, which
// otherwise reads a file's bytes only when they are asked for; written
// anew, it reads what was written.
TEST(ImageDrive, AnEmptyFileWithAChainFailsItsReadsThroughARecordingAsWell) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  OnImage on(test_support::MediumKinds().front(), false, [](const std::string& image) {
    const std::uint64_t entry = test_support::FindInFile(image, "README  TXT");
    ASSERT_NE(entry, std::string::npos);
    ASSERT_TRUE(test_support::PatchFile(image, entry + 26, std::string("\x02\x00\x00\x00\x00\x00", 6)));
  });
  platform::DriveSet drives;
  drives[0] = on.drive;
  drives[1] = std::make_shared<platform::RecordingDrive>(on.drive);
  auto fs = platform::DosFs::Over(std::move(drives), platform::DosStart{0, {}});
  for (const char* name : {"A:\\README.TXT", "B:\\README.TXT"}) {
    platform::DosHandle file;
    ASSERT_EQ(fs->OpenRead(name, file), dos::kOk) << name;
    std::uint64_t length = 1;
    EXPECT_EQ(fs->Length(file, length), dos::kOk);
    EXPECT_EQ(length, 0U);
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_EQ(fs->Read(file, &byte, 1, got), dos::kDataError) << name;
    EXPECT_EQ(fs->Close(file), dos::kOk);
  }
  EXPECT_EQ(dos_fs_test::WriteAll(*fs, "B:\\README.TXT", "new"), dos::kOk);
  EXPECT_EQ(dos_fs_test::ReadAll(*fs, "B:\\README.TXT"), "new");
}

}  // namespace
