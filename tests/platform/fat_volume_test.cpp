#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "tests/platform/volume_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using test_support::FindInFile;
using test_support::PatchFile;
using volume_test::Lookup;
using volume_test::Names;
using volume_test::Pattern;
using volume_test::ReadAll;

struct FatVolumeTest : volume_test::VolumeFixture {
  std::string image = temp / "disk.img";

  std::uint64_t EntryOf(const std::string& shortName) const {
    const auto at = FindInFile(image, shortName);
    EXPECT_NE(at, std::string::npos) << shortName;
    return at;
  }
  std::uint32_t ClusterOf(const std::string& shortName) const {
    EntryOf(shortName);
    return test_support::FirstClusterOf(image, shortName);
  }
  // Sets a cluster's 12-bit entry in both FATs of the floppy.
  void SetFat12(std::uint32_t cluster, std::uint32_t value) const {
    ASSERT_TRUE(test_support::SetFloppyFat(image, cluster, value));
  }
  void Patch(std::uint64_t offset, const std::string& bytes) const { ASSERT_TRUE(PatchFile(image, offset, bytes)); }
  // An mtools command on the image: "" when it succeeds.
  std::string OnImage(const std::string& tool, const std::string& arguments) const {
    return test_support::RunTool(tool + " -i " + test_support::ShellQuoted(image) + " " + arguments);
  }
};

TEST_F(FatVolumeTest, FloppyShowsShortNamesThenLongOnesAndReadsEveryByte) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  File("README.TXT", Pattern(3000));
  File("Long File Name.txt", "long");
  File("lower.txt", "flags");
  File("SUB/DEEP/X.DAT", Pattern(9000, 2));
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "FAT12 volume");

  auto names = Names(*volume);
  ASSERT_EQ(names.size(), 5U);
  // The long name comes after every short name; the lower-case flags only
  // change how a short name shows.
  EXPECT_EQ(names.back(), "Long File Name.txt");
  std::sort(names.begin(), names.end() - 1);
  EXPECT_EQ(names, (std::vector<std::string>{"LONGFI~1.TXT", "README.TXT", "SUB", "lower.txt", "Long File Name.txt"}));

  EXPECT_EQ(ReadAll(*volume, "readme.txt"), Pattern(3000));
  EXPECT_EQ(ReadAll(*volume, "LOWER.TXT"), "flags");
  EXPECT_EQ(ReadAll(*volume, "sub\\Deep\\x.dat"), Pattern(9000, 2));
  platform::VolumeEntry longName;
  platform::VolumeEntry shortName;
  ASSERT_EQ(Lookup(*volume, "LONG FILE NAME.TXT", longName), "");
  ASSERT_EQ(Lookup(*volume, "longfi~1.txt", shortName), "");
  EXPECT_EQ(longName.node, shortName.node);
  EXPECT_EQ(longName.name, "Long File Name.txt");
  EXPECT_EQ(ReadAll(*volume, "Long File Name.txt"), "long");
  EXPECT_EQ(ReadAll(*volume, "MISSING.TXT"), "error " + std::to_string(ENOENT));
}

TEST_F(FatVolumeTest, ShortNamesAreTheirCodePage437Bytes) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  File("MULLER.TXT", "u");
  File("ERST.TXT", "e5");
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  Patch(EntryOf("ERST    TXT"), "\x05RST    TXT");  // a first byte E5 is stored as 05
  const std::string intact = test_support::ReadWholeFile(image);
  // The name patched to hold a byte no DOS would have written in a short
  // name (a lower-case ü) or the capital, found by the DOS name in either case.
  struct Case {
    const char* stored;
    const char* dosName;
  } cases[] = {{"M\x81LLER  TXT", "M\x9ALLER.TXT"}, {"M\x81LLER  TXT", "m\x81ller.txt"},
               {"M\x9ALLER  TXT", "m\x81ller.txt"}, {"M\x9ALLER  TXT", "M\x9ALLER.TXT"}};
  for (const auto& c : cases) {
    ExpectUnchanged();
    temp.Write("disk.img", intact);
    Patch(EntryOf("MULLER  TXT"), c.stored);
    auto volume = Open(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(ReadAll(*volume, c.dosName), "u") << c.stored << " as " << c.dosName;
    EXPECT_EQ(ReadAll(*volume, "\xE5RST.TXT"), "e5");
  }
}

// As on every drive: the first in the byte order of the names' host forms
// (UTF-8), where Ü (C3 9C) comes before ü (C3 BC).
TEST_F(FatVolumeTest, OfTwoSpellingsTheExactOneIsFoundElseTheFirstInHostOrder) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  File("MULLER.TXT", "small");
  File("MALLER.TXT", "capital");
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  Patch(EntryOf("MULLER  TXT"), "M\x81LLER  TXT");
  Patch(EntryOf("MALLER  TXT"), "M\x9ALLER  TXT");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(ReadAll(*volume, "M\x81LLER.TXT"), "small");
  EXPECT_EQ(ReadAll(*volume, "M\x9ALLER.TXT"), "capital");
  EXPECT_EQ(ReadAll(*volume, "m\x9Aller.txt"), "capital");
}

// A long name that a short name of the folder answers (in any case) is no
// way to that file: DOS finds the file of the short name.
TEST_F(FatVolumeTest, ALongNameServesOnlyANameNoShortNameAnswers) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  File("AAAA.TXT", "short");
  File("Long b.txt", "long");
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  // The long name rewritten to "aaaa.txt": its checksum is still its short
  // entry's, so the run stays whole.
  const std::uint64_t part = EntryOf("LONGB~1 TXT") - 32;
  static constexpr int kUnits[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  const std::string name = "aaaa.txt";
  for (int i = 0; i < 13; ++i) {
    const int unit = i < static_cast<int>(name.size()) ? name[i] : i == static_cast<int>(name.size()) ? 0 : 0xFFFF;
    Patch(part + kUnits[i], {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
  }
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  auto names = Names(*volume);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"AAAA.TXT", "LONGB~1.TXT"}));
  EXPECT_EQ(ReadAll(*volume, "aaaa.txt"), "short");
}

TEST_F(FatVolumeTest, FragmentedFat12FileReadsByteExactFromItsExtents) {
  VL_SKIP_WITHOUT("mformat", "mcopy", "mdel");
  File("A.DAT", Pattern(1500, 3));
  File("B.DAT", "b");
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  // A's three clusters freed, then a file of eleven: it fills the hole and
  // goes on after B, its chain through odd and even entries.
  ASSERT_EQ(OnImage("mdel", "::/A.DAT"), "");
  temp.Write("big.dat", Pattern(5500, 4));
  ASSERT_EQ(OnImage("mcopy", test_support::ShellQuoted(temp / "big.dat") + " ::/BIG.DAT"), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(ReadAll(*volume, "BIG.DAT"), Pattern(5500, 4));
  EXPECT_EQ(Names(*volume), (std::vector<std::string>{"BIG.DAT", "B.DAT"}));

  platform::VolumeEntry entry;
  ASSERT_EQ(Lookup(*volume, "BIG.DAT", entry), "");
  std::unique_ptr<platform::VolumeFile> file;
  ASSERT_EQ(volume->Open(entry.node, file), 0);
  const std::string whole = test_support::ReadWholeFile(image);
  std::vector<platform::VolumeExtent> extents;
  for (std::uint64_t at = 0; at < file->Size();) {
    platform::VolumeExtent extent;
    ASSERT_EQ(file->ExtentAt(at, extent), 0);
    ASSERT_GT(extent.length, 0U);
    EXPECT_EQ(whole.substr(extent.imageOffset, extent.length), Pattern(5500, 4).substr(at, extent.length));
    extents.push_back(extent);
    at += extent.length;
  }
  EXPECT_EQ(extents.size(), 2U);
}

TEST_F(FatVolumeTest, Fat32RootSpansClusters) {
  VL_SKIP_WITHOUT("mkfs.fat", "mcopy");
  for (int i = 0; i < 60; ++i) File("File number " + std::to_string(i) + ".txt", std::to_string(i));
  ASSERT_EQ(test_support::MakeFatVolume(image, 32, 40 * 1024, Tree(), 1), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "FAT32 volume");
  // 60 names of three entries each: 180 entries, twelve clusters of 512 bytes.
  EXPECT_EQ(Names(*volume).size(), 120U);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(ReadAll(*volume, "FILE NUMBER " + std::to_string(i) + ".TXT"), std::to_string(i));
}

TEST_F(FatVolumeTest, DeletedEntriesTheLabelAndBrokenLongNamesAreNoFiles) {
  VL_SKIP_WITHOUT("mformat", "mcopy", "mdel", "mlabel");
  File("KEEP.TXT", "keep");
  File("Gone for good.txt", "gone");
  File("Orphan ab.txt", "orphan");
  File("Bad sum x.txt", "bad");
  ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  ASSERT_EQ(OnImage("mdel", "'::/Gone for good.txt'"), "");
  ASSERT_EQ(OnImage("mlabel", "::PACKAGE"), "");
  // The orphan's short entry deleted, its long-name entry left; the other
  // long-name entry's checksum no longer its short entry's.
  Patch(EntryOf("ORPHAN~1TXT"), "\xE5");
  const std::uint64_t badSum = EntryOf("BADSUM~1TXT");
  Patch(badSum - 32 + 13, std::string(1, '\0'));
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  auto names = Names(*volume);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BADSUM~1.TXT", "KEEP.TXT"}));
  EXPECT_EQ(ReadAll(*volume, "BADSUM~1.TXT"), "bad");
  EXPECT_EQ(ReadAll(*volume, "Bad sum x.txt"), "error " + std::to_string(ENOENT));
  EXPECT_EQ(ReadAll(*volume, "PACKAGE"), "error " + std::to_string(ENOENT));
}

struct Partitioned {
  int bits;
  int kibibytes;
  int sectorsPerCluster;
};

void PrintTo(const Partitioned& disk, std::ostream* out) { *out << "FAT" << disk.bits; }

class FatPartitionTest : public FatVolumeTest, public ::testing::WithParamInterface<Partitioned> {};

TEST_P(FatPartitionTest, TheFirstFatPartitionAtOneMebibyteIsRead) {
  VL_SKIP_WITHOUT("mkfs.fat", "mcopy", "sfdisk");
  File("INSTALL/VLINSTAL.LOG", "script");
  File("INSTALL/SETUP.PAK", Pattern(70000, 5));
  const auto [bits, kibibytes, sectorsPerCluster] = GetParam();
  ASSERT_EQ(test_support::MakePartitionedDisk(image, bits, kibibytes, Tree(), sectorsPerCluster), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "FAT" + std::to_string(bits) + " volume");
  EXPECT_EQ(ReadAll(*volume, "install\\setup.pak"), Pattern(70000, 5));
  EXPECT_EQ(ReadAll(*volume, "INSTALL\\VLINSTAL.LOG"), "script");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatPartitionTest,
                         ::testing::Values(Partitioned{16, 16 * 1024, 0}, Partitioned{32, 40 * 1024, 1}));

// A floppy with a file of four clusters, a folder with a folder in it, and
// the damage a test does to it.
struct DamagedFat : FatVolumeTest {
  void SetUp() override {
    VL_SKIP_WITHOUT("mformat", "mcopy");
    File("FILE.DAT", Pattern(2000, 6));
    File("GOOD.DAT", Pattern(100, 7));
    File("SUB/INNER/IN.TXT", "inner");
    ASSERT_EQ(test_support::MakeFloppy(image, Tree()), "");
  }
  std::string ReadFile() {
    auto volume = Open(image);
    if (!volume) return "no volume";
    EXPECT_EQ(ReadAll(*volume, "GOOD.DAT"), Pattern(100, 7));
    return ReadAll(*volume, "FILE.DAT");
  }
};

const std::string kDamaged = "error " + std::to_string(EBADMSG);

TEST_F(DamagedFat, ChainsThatLoopStopEarlyRunLongOrHitAFreeClusterFailTheRead) {
  const std::uint32_t first = ClusterOf("FILE    DAT");
  const std::string intact = test_support::ReadWholeFile(image);
  struct Case {
    const char* what;
    std::uint32_t cluster;
    std::uint32_t value;
  } cases[] = {{"a loop", first + 2, first}, {"the end mark too early", first + 1, 0xFFF},
               {"a free cluster", first + 1, 0}, {"a cluster past the last", first + 1, 0xFF0},
               {"one cluster more", first + 3, first + 9}};
  for (const auto& c : cases) {
    ExpectUnchanged();
    temp.Write("disk.img", intact);
    SetFat12(c.cluster, c.value);
    EXPECT_EQ(ReadFile(), kDamaged) << c.what;
  }
}

TEST_F(DamagedFat, ASizeTheChainDoesNotHoldFailsTheRead) {
  Patch(EntryOf("FILE    DAT") + 28, std::string("\x00\x02\x00\x00", 4));  // 512 bytes: one cluster, not four
  EXPECT_EQ(ReadFile(), kDamaged);
}

TEST_F(DamagedFat, AChainOffTheImageFailsTheRead) {
  // The image cut after the folders: FILE.DAT's clusters lie past its end.
  const std::string whole = test_support::ReadWholeFile(image);
  const std::uint64_t data = std::uint64_t{33} * 512 + std::uint64_t{ClusterOf("FILE    DAT") - 2} * 512;
  std::filesystem::remove(image);
  temp.Write("disk.img", whole.substr(0, data + 512));
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(ReadAll(*volume, "FILE.DAT"), kDamaged);
}

TEST_F(DamagedFat, AFolderThatLeadsBackOrLoopsIsNotEntered) {
  const std::uint32_t sub = ClusterOf("SUB        ");
  const std::uint64_t inner = EntryOf("INNER      ");
  const std::string intact = test_support::ReadWholeFile(image);
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* folder;
  } cases[] = {
      {"a folder holding itself", [&] { Patch(inner + 26, {static_cast<char>(sub & 0xFF), static_cast<char>(sub >> 8)}); },
       "SUB\\INNER"},
      {"a folder holding the root", [&] { Patch(inner + 26, std::string(2, '\0')); }, "SUB\\INNER"},
      {"a folder's chain in a loop", [&] { SetFat12(sub, sub); }, "SUB"},
  };
  for (const auto& c : cases) {
    ExpectUnchanged();
    temp.Write("disk.img", intact);
    c.damage();
    auto volume = Open(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(Names(*volume, c.folder), std::vector<std::string>{kDamaged}) << c.what;
    EXPECT_EQ(ReadAll(*volume, "FILE.DAT"), Pattern(2000, 6)) << c.what;
  }
}

}  // namespace
