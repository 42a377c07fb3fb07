/*
 * Packs small trees of files into ISO images and archives, opens each one as a volume and compares
 * what comes out with what went in. A typical test adds files to the fixture's tree, lets a tool
 * write the image from it, then opens that image and looks at its kind, names and bytes. Makers
 * return an error text that is empty on success, and reads return either the content or "error N",
 * so plain string comparisons cover both. Tests that need outside tools skip themselves when a
 * tool is missing. Lookups use DOS paths in mixed case, while listings are expected in the
 * spelling the volume gives.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/dos_path.h"

#include "tests/platform/volume_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using volume_test::Lookup;
using volume_test::Names;
using volume_test::Pattern;
using volume_test::ReadAll;

// The text a read gives when the volume reports EBADMSG, so that damage can be compared in the
// same way as file content.
const std::string kDamaged = "error " + std::to_string(EBADMSG);

struct ArchiveVolumeTest : volume_test::VolumeFixture {
  // Only a path until a maker writes there; the base fixture is built first, so temp is ready for
  // this initializer. Some tests append a further extension to it to keep several archives side by
  // side.
  std::string image = temp / "media.img";  // an extension, or zip and 7z add theirs
};

// Every extent of a file, checked against the image's bytes there; how many.
std::size_t CheckedExtents(platform::Volume& volume, const std::string& path, const std::string& image) {
  platform::VolumeEntry entry;
  EXPECT_EQ(Lookup(volume, path, entry), "");
  std::unique_ptr<platform::VolumeFile> file;
  EXPECT_EQ(volume.Open(entry.node, file), 0);
  // The EXPECT above records a failed open but lets the function go on, so the null file has to be
  // caught here. An ASSERT could not be used, as the function returns a value.
  if (!file) return 0;
  const std::string whole = test_support::ReadWholeFile(image);
  const std::string bytes = ReadAll(volume, path);
  std::size_t count = 0;
  // Each extent is asked for at the offset where the last one ended, so the walk covers the file
  // without gaps. An empty file gives 0.
  for (std::uint64_t at = 0; at < file->Size(); ++count) {
    platform::VolumeExtent extent;
    // An extent of length 0 would leave the offset where it is and loop for ever. Returning 0 also
    // makes a failed walk differ from the count the caller expects.
    if (file->ExtentAt(at, extent) != 0 || extent.length == 0) return 0;
    EXPECT_EQ(whole.substr(extent.imageOffset, extent.length), bytes.substr(at, extent.length));
    at += extent.length;
  }
  return count;
}

// The parameter picks the image: false is a plain one made by genisoimage, true one by xorriso
// that carries Joliet and Rock Ridge names as well. Both must list the same kind of primary names.
class IsoVolumeTest : public ArchiveVolumeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IsoVolumeTest, ThePrimaryNamesWithoutVersionsAndFilesFromTheirExtents) {
  const bool jolietAndRockRidge = GetParam();
  if (jolietAndRockRidge) VL_SKIP_WITHOUT("xorriso");
  else VL_SKIP_WITHOUT("genisoimage");
  // 5000 bytes are two full sectors of 2048 and 904 bytes of a third, so a read that returned
  // whole sectors would show up as extra bytes.
  File("README.TXT", Pattern(5000));
  File("install/setup.pak", Pattern(70000, 2));
  File("Long name of a file.text", "long");
  File("NOEXT", "no extension");
  ASSERT_EQ(test_support::MakeIso(image, Tree(), jolietAndRockRidge), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "ISO 9660 image");
  for (const auto& name : Names(*volume)) {
    // ISO 9660 stores names such as README.TXT;1 and, without an extension, NOEXT.;1. Both the
    // version and the dangling dot must be gone.
    EXPECT_EQ(name.find(';'), std::string::npos) << name;
    EXPECT_NE(name.back(), '.') << name;
    EXPECT_EQ(platform::DosUpper(name), name) << name;  // no Joliet or Rock Ridge spelling
  }
  EXPECT_EQ(ReadAll(*volume, "readme.txt"), Pattern(5000));
  EXPECT_EQ(ReadAll(*volume, "INSTALL\\SETUP.PAK"), Pattern(70000, 2));
  EXPECT_EQ(ReadAll(*volume, "noext"), "no extension");
  // The long spelling exists only in the source tree and in the Joliet or Rock Ridge names, so
  // finding it would mean that the wrong set of names was read.
  EXPECT_EQ(ReadAll(*volume, "Long name of a file.text"), "error " + std::to_string(ENOENT));
  EXPECT_EQ(CheckedExtents(*volume, "INSTALL\\SETUP.PAK", image), 1U);
}

INSTANTIATE_TEST_SUITE_P(PrimaryOnlyAndJolietRockRidge, IsoVolumeTest, ::testing::Bool());

// One row of the table below. The name becomes part of the test's name, so it holds letters and
// digits only ("targz", not "tar.gz"). The tool is the program whose absence skips the row; for
// the compressed tar rows that is the compressor.
struct ArchiveKind {
  const char* name;
  std::function<std::string(const std::string& image, const std::string& folder)> make;
  const char* kind;
  const char* tool;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be described
// by the raw bytes of the struct.
void PrintTo(const ArchiveKind& kind, std::ostream* out) { *out << kind.name; }

class ArchiveKindTest : public ArchiveVolumeTest, public ::testing::WithParamInterface<ArchiveKind> {};

TEST_P(ArchiveKindTest, FoldersAndFilesReadWholeAndFromAnyOffset) {
  const ArchiveKind& kind = GetParam();
  VL_SKIP_WITHOUT(kind.tool);
  File("VLINSTAL.LOG", "[install info]\r\n");
  File("SETUP.PAK", Pattern(300000, 3));
  File("Sub/Deep/X.DAT", Pattern(100, 4));
  ASSERT_EQ(kind.make(image, Tree()), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), kind.kind);
  EXPECT_EQ(ReadAll(*volume, "vlinstal.log"), "[install info]\r\n");
  EXPECT_EQ(ReadAll(*volume, "SUB\\DEEP\\x.dat"), Pattern(100, 4));
  // The folder is found under any case, but its content is listed in the stored spelling.
  EXPECT_EQ(Names(*volume, "sub"), std::vector<std::string>{"Deep"});

  // Forward, then back before the place read last: the pass starts again.
  platform::VolumeEntry entry;
  ASSERT_EQ(Lookup(*volume, "SETUP.PAK", entry), "");
  std::unique_ptr<platform::VolumeFile> file;
  ASSERT_EQ(volume->Open(entry.node, file), 0);
  EXPECT_EQ(file->Size(), 300000U);
  std::string piece(1000, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(piece.data());
  // 200000 skips forward, 10 goes back, 299500 has only 500 bytes left and must give a short read,
  // and 300000 is the very end, where the read succeeds with 0 bytes. The expected substr is valid
  // there too, since a start equal to the size gives an empty string.
  for (const std::uint64_t at : {200000U, 10U, 299500U, 300000U}) {
    std::size_t got = 0;
    ASSERT_EQ(file->Read(at, bytes, piece.size(), got), 0);
    EXPECT_EQ(piece.substr(0, got), Pattern(300000, 3).substr(at, 1000)) << at;
  }
  platform::VolumeExtent extent;
  EXPECT_EQ(file->ExtentAt(0, extent), ENOTSUP);  // compressed or not, the library's bytes
}

// Make7z and MakeTar are also called with an options argument elsewhere, so lambdas fix the
// two-argument call that the table needs. The three tar rows expect the same kind, because the
// compression around a tar is not part of it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchiveKindTest,
    ::testing::Values(ArchiveKind{"zip", test_support::MakeZip, "ZIP archive", "zip"},
                      ArchiveKind{"solid7z", [](auto& i, auto& f) { return test_support::Make7z(i, f); }, "7z archive",
                                  "7z"},
                      ArchiveKind{"tar", [](auto& i, auto& f) { return test_support::MakeTar(i, f); }, "tar archive",
                                  "tar"},
                      ArchiveKind{"targz", [](auto& i, auto& f) { return test_support::MakeTar(i, f, "-z"); },
                                  "tar archive", "gzip"},
                      ArchiveKind{"tarxz", [](auto& i, auto& f) { return test_support::MakeTar(i, f, "-J"); },
                                  "tar archive", "xz"},
                      ArchiveKind{"cab", test_support::MakeCab, "CAB archive", "gcab"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes this process has read so far (the kernel's count), or -1.
long long BytesReadSoFar() {
  std::istringstream io(test_support::ReadWholeFile("/proc/self/io"));
  std::string key;
  long long value = -1;
  // The file is a list of "key: value" pairs. The rchar count covers bytes asked for through read
  // calls even when the page cache serves them, so a cached image still counts.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// A small file of a solid 7z (the script) is kept from the listing pass:
// reading it reads nothing more of the image, where the pack needs a pass.
TEST_F(ArchiveVolumeTest, ASmallFileIsKeptFromTheListingPass) {
  VL_SKIP_WITHOUT("7z");
  File("VLINSTAL.LOG", Pattern(20000, 6));
  File("SETUP.PAK", Pattern(3000000, 7));
  ASSERT_EQ(test_support::Make7z(image, Tree()), "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  // Taken after the volume is open, so that the listing pass itself is not in the difference.
  const long long before = BytesReadSoFar();
  if (before < 0) GTEST_SKIP() << "the kernel does not count the bytes read (/proc/self/io)";
  // The count's own reading is counted too: a few hundred bytes.
  EXPECT_EQ(ReadAll(*volume, "VLINSTAL.LOG"), Pattern(20000, 6));
  const long long kept = BytesReadSoFar();
  // The limit leaves room for reading the counter but lies well below the 20000 bytes of the file.
  EXPECT_LT(kept - before, 4096);
  EXPECT_EQ(ReadAll(*volume, "SETUP.PAK"), Pattern(3000000, 7));
  // Shows that the counter does notice reads of the image; a count that stood still would pass the
  // check above as well. It counts packed bytes, so the bound needs a pattern that hardly shrinks.
  EXPECT_GT(BytesReadSoFar() - kept, 3000000);
}

TEST_F(ArchiveVolumeTest, FoldersArePlacedByThePathsOfTheirFiles) {
  VL_SKIP_WITHOUT("zip");
  File("A/B/C.TXT", "c");
  File("A/D.TXT", "d");
  // -D: no entries for the folders themselves.
  ASSERT_EQ(test_support::RunTool("cd " + test_support::ShellQuoted(Tree()) + " && zip -q -r -D " +
                                  test_support::ShellQuoted(image) + " ."),
            "");
  auto volume = Open(image);
  ASSERT_TRUE(volume);
  EXPECT_EQ(Names(*volume), std::vector<std::string>{"A"});
  auto inA = Names(*volume, "a");
  // The order of a listing is not what this test is about, so it is sorted before the comparison.
  std::sort(inA.begin(), inA.end());
  EXPECT_EQ(inA, (std::vector<std::string>{"B", "D.TXT"}));
  EXPECT_EQ(ReadAll(*volume, "A\\B\\C.TXT"), "c");
}

// A self-extracting ZIP: a program before the archive, the archive's
// offsets set to their places in the whole file (zip -A, as for a real one).
TEST_F(ArchiveVolumeTest, ASelfExtractingZipIsAZip) {
  VL_SKIP_WITHOUT("zip");
  File("VLINSTAL.LOG", "script");
  File("SETUP.PAK", Pattern(100000, 9));
  const std::string zip = temp / "plain.zip";
  ASSERT_EQ(test_support::MakeZip(zip, Tree()), "");
  // The program part is 30002 bytes long ("MZ" and 30000 more), so every offset copied from
  // plain.zip is too small by that much until zip -A corrects it.
  temp.Write("setup.exe", "MZ" + Pattern(30000, 10) + test_support::ReadWholeFile(zip));
  ASSERT_EQ(test_support::RunTool("zip -q -A " + test_support::ShellQuoted(temp / "setup.exe")), "");
  auto volume = Open(temp / "setup.exe");
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "ZIP archive");
  EXPECT_EQ(ReadAll(*volume, "setup.pak"), Pattern(100000, 9));
  EXPECT_EQ(ReadAll(*volume, "VLINSTAL.LOG"), "script");
}

// Names as stored are code page 437; names the archive marks UTF-8 or
// UTF-16 are converted, and one with a character code page 437 lacks is
// not there for DOS. The process's locale changes none of it.
TEST_F(ArchiveVolumeTest, NamesAreCodePage437UnlessMarkedAndTheLocaleChangesNothing) {
  VL_SKIP_WITHOUT("zip", "7z", "tar");
  File("M\x81LLER.TXT", "stored");  // a name in code page 437 bytes, no UTF-8
  temp.Write("marked/Grüße.txt", "marked");
  temp.Write("marked/Euro€.txt", "euro");
  const std::string stored = image + ".zip";
  const std::string marked = image + "-utf8.zip";
  const std::string sevenZip = image + ".7z";
  const std::string tar = image + ".tar";
  ASSERT_EQ(test_support::MakeZip(stored, Tree()), "");
  ASSERT_EQ(test_support::MakeTar(tar, Tree()), "");
  ASSERT_EQ(test_support::Make7z(marked, temp / "marked", "-tzip -mcu=on"), "");
  ASSERT_EQ(test_support::Make7z(sevenZip, temp / "marked"), "");
  // Copied into a string, because a later setlocale call may overwrite the text its result points
  // to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    // An unknown locale gives null and leaves the old one in force, so without this check a round
    // could silently repeat the previous locale.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    for (const auto& path : {stored, tar}) {
      auto volume = Open(path);
      ASSERT_TRUE(volume);
      EXPECT_EQ(Names(*volume), std::vector<std::string>{"M\x81LLER.TXT"}) << path << " in " << locale;
      // Byte 81 is the small u umlaut in code page 437 and 9A the capital one, so the lookup must
      // fold case by that code page, not just for A to Z.
      EXPECT_EQ(ReadAll(*volume, "M\x9ALLER.TXT"), "stored") << path << " in " << locale;
    }
    for (const auto& path : {marked, sevenZip}) {
      auto volume = Open(path);
      ASSERT_TRUE(volume);
      // A list of exactly one name also proves that the euro file is left out. The literal is
      // split before the "e" because that letter is a hex digit and would be taken into the
      // escape.
      EXPECT_EQ(Names(*volume), std::vector<std::string>{"Gr\x81\xE1" "e.txt"}) << path << " in " << locale;
      EXPECT_EQ(ReadAll(*volume, "GR\x9A\xE1" "E.TXT"), "marked") << path << " in " << locale;
    }
  }
  std::setlocale(LC_ALL, before.c_str());
}

// An LHA archive of level 0 as DOS made them: stored files (-lh0-), names
// in code page 437 with backslashes. No tool in Debian's main section makes
// LHA archives, so the test writes the few fields itself.
std::string LhaArchive(const std::vector<std::pair<std::string, std::string>>& files) {
  // Low byte first: 5000 is 0x1388 and becomes 88 13 00 00.
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  std::string archive;
  for (const auto& [name, bytes] : files) {
    std::uint16_t crc = 0;  // CRC-16 of the data, reflected polynomial A001
    for (const char c : bytes) {
      crc ^= static_cast<std::uint8_t>(c);
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // The size stands twice, packed and original, because stored data has the same length in both.
    // The braces build a string from two characters, which keeps the zero byte that a C string
    // literal would lose.
    std::string header = "-lh0-" + le32(size) + le32(size) + le32(0x00210000) + std::string{'\x20', '\0'} +
                         static_cast<char>(name.size()) + name + static_cast<char>(crc & 0xFF) + static_cast<char>(crc >> 8);
    std::uint8_t sum = 0;
    for (const char c : header) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    // The length and the sum leave out their own two bytes. The header is 22 bytes plus the name,
    // 34 for VLINSTAL.LOG, and must fit in one byte, so a name can have at most 233 characters.
    archive += static_cast<char>(header.size());
    archive += static_cast<char>(sum);
    archive += header;
    archive += bytes;
  }
  // A zero where the next header's length would stand marks the end of the archive.
  return archive + '\0';
}

TEST_F(ArchiveVolumeTest, LhaNamesAreTheirCodePage437Bytes) {
  temp.Write("media.lzh", LhaArchive({{"VLINSTAL.LOG", "script"}, {"SUB\\M\x81LLER.TXT", Pattern(5000, 8)}}));
  auto volume = Open(temp / "media.lzh");
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->Kind(), "LHA archive");
  EXPECT_EQ(ReadAll(*volume, "vlinstal.log"), "script");
  EXPECT_EQ(ReadAll(*volume, "sub\\m\x9Aller.txt"), Pattern(5000, 8));
  EXPECT_EQ(Names(*volume, "SUB"), std::vector<std::string>{"M\x81LLER.TXT"});
}

TEST_F(ArchiveVolumeTest, TheKindIsToldByContentNeverByName) {
  VL_SKIP_WITHOUT("zip", "genisoimage", "mformat", "mcopy");
  File("FILE.TXT", "content");
  // Every row pairs a misleading extension with a maker of another format. All of them pack the
  // same tree, so one content check serves the whole table.
  struct Case {
    std::string path;
    std::function<std::string(const std::string&)> make;
    const char* kind;
  } cases[] = {
      {temp / "disk.iso", [&](const std::string& p) { return test_support::MakeZip(p, Tree()); }, "ZIP archive"},
      {temp / "cd.zip", [&](const std::string& p) { return test_support::MakeIso(p, Tree(), false); },
       "ISO 9660 image"},
      {temp / "floppy.7z", [&](const std::string& p) { return test_support::MakeFloppy(p, Tree()); }, "FAT12 volume"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.make(c.path), "");
    auto volume = Open(c.path);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->Kind(), c.kind) << c.path;
    EXPECT_EQ(ReadAll(*volume, "file.txt"), "content") << c.path;
  }
}

TEST_F(ArchiveVolumeTest, WhatNothingReadsIsAnErrorNamingTheFile) {
  temp.Write("random.img", Pattern(200000, 9));
  temp.Write("empty.img", "");
  temp.MakeDirs("folder.img");
  for (const auto& [path, says] : std::vector<std::pair<std::string, std::string>>{
           {temp / "random.img", "not an ISO 9660 image, a FAT volume, a disk image with a FAT partition or an archive"},
           {temp / "empty.img", "not an ISO 9660 image"},
           {temp / "folder.img", "not a regular file"},
           {temp / "missing.img", "No such file or directory"}}) {
    std::string error;
    EXPECT_FALSE(platform::OpenVolume(path, error)) << path;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the path.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0U) << error;
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
}

// An image cut short does not open, or gives a file's bytes as they were,
// or fails the read as damaged; never other bytes, a crash or a hang.
TEST_F(ArchiveVolumeTest, ImagesCutShortFailAsDamaged) {
  VL_SKIP_WITHOUT("zip", "7z", "tar", "gzip", "genisoimage");
  File("VLINSTAL.LOG", "script");
  File("SETUP.PAK", Pattern(400000, 5));
  const std::vector<std::pair<std::string, std::function<std::string(const std::string&)>>> makers = {
      {"zip", [&](const std::string& p) { return test_support::MakeZip(p, Tree()); }},
      {"7z", [&](const std::string& p) { return test_support::Make7z(p, Tree()); }},
      {"tar.gz", [&](const std::string& p) { return test_support::MakeTar(p, Tree(), "-z"); }},
      {"iso", [&](const std::string& p) { return test_support::MakeIso(p, Tree(), false); }},
  };
  for (const auto& [name, make] : makers) {
    const std::string whole = temp / ("whole." + name);
    ASSERT_EQ(make(whole), "");
    const std::string bytes = test_support::ReadWholeFile(whole);
    // Half the image, all but its last ten bytes, and a fixed 40000. ZIP and 7z keep their
    // directory at the end, so even ten bytes hurt them; an ISO's first volume descriptor starts
    // at 32768 and survives the cut at 40000.
    for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 10, std::size_t{40000}}) {
      const std::string cut = temp / ("cut-" + std::to_string(keep) + "." + name);
      temp.Write("cut-" + std::to_string(keep) + "." + name, bytes.substr(0, keep));
      // Taken after the cut image is written and before it is opened, so it describes the bytes as
      // they were before any reading.
      digests[cut] = test_support::FileDigest(cut);
      std::string error;
      auto volume = platform::OpenVolume(cut, error);
      if (!volume) {
        EXPECT_NE(error.find(cut), std::string::npos) << error;
        continue;
      }
      const std::string pack = ReadAll(*volume, "SETUP.PAK");
      // ENOENT is allowed because a cut can lose the entry itself while the rest of the image
      // still opens.
      EXPECT_TRUE(pack == Pattern(400000, 5) || pack == kDamaged || pack == "error " + std::to_string(ENOENT))
          << name << " cut to " << keep;
    }
  }
}

}  // namespace
