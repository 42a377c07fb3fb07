// Installing straight from the media a package was shipped on: each kind of
// image and archive gives the run the package in a folder gives, changes on
// an image fail as on a write-protected disk, names are found as DOS saw
// them, and a damaged image ends in a start-up error or a failure message,
// never in "Installation complete !". No image ever changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/media_images.h"
#include "tests/support/media_package.h"
#include "tests/support/temp_dir.h"
#include "tests/support/whole_run.h"

namespace {

using test_support::FileDigest;
using test_support::MediumKind;
using test_support::RunOutcome;
using test_support::TempDir;

// A run from a place, C: a folder of the test's (the current directory is
// the test's folder, on no drive).
RunOutcome InstallFrom(const TempDir& temp, const std::string& c, const std::string& from,
                       const std::string& installDir = test_support::kMediaInstallDir, const std::string& more = "") {
  return test_support::RunWhole("C=" + temp / c + more, temp.Path(), "", {"--from", from, "--dir", installDir});
}

class EveryKind : public ::testing::TestWithParam<MediumKind> {};

// The same package from its folder, from the image as --from maps it (A:,
// the first free letter), and from the image as the drive table maps it:
// the same screen, exit code and tree of C:.
TEST_P(EveryKind, InstallsAsTheFolderDoes) {
  const MediumKind& kind = GetParam();
  const std::string missing = test_support::MissingTool(kind.tools);
  if (!missing.empty()) GTEST_SKIP() << missing << " is missing (scripts/ensure-deps test)";
  TempDir temp;
  test_support::WriteMediaPackage(temp / "pkg");
  const std::string image = temp / kind.file;
  ASSERT_EQ(kind.make(image, temp / "pkg"), "");
  const std::string digest = FileDigest(image);
  for (const char* c : {"folder", "image", "table"}) test_support::LayMediaTarget(temp / c);

  const RunOutcome fromFolder = InstallFrom(temp, "folder", temp / "pkg");
  const RunOutcome fromImage = InstallFrom(temp, "image", image);
  const RunOutcome fromTable = InstallFrom(temp, "table", "D:\\", test_support::kMediaInstallDir, ";D=" + image);
  ASSERT_EQ(fromFolder.startError, "");
  EXPECT_EQ(fromFolder.exitCode, 0) << fault::ScreenText(fromFolder);
  const vlfuzz::TreeSnapshot installed = vlfuzz::Snapshot(temp / "folder");
  EXPECT_EQ(temp.Read("folder/APP/bin/tool.exe"), test_support::MediaPack().substr(0, 200000));
  EXPECT_EQ(temp.Read("folder/docs/readme.txt"), test_support::MediaPack().substr(200000));
  for (const auto* outcome : {&fromImage, &fromTable}) {
    const char* how = outcome == &fromImage ? "--from the image" : "the image in the drive table";
    EXPECT_EQ(outcome->startError, "") << how;
    EXPECT_EQ(outcome->exitCode, fromFolder.exitCode) << how;
    EXPECT_EQ(fault::ScreenText(*outcome), fault::ScreenText(fromFolder)) << how;
  }
  EXPECT_EQ(vlfuzz::Difference(installed, vlfuzz::Snapshot(temp / "image")), "");
  EXPECT_EQ(vlfuzz::Difference(installed, vlfuzz::Snapshot(temp / "table")), "");
  EXPECT_EQ(FileDigest(image), digest);
}

INSTANTIATE_TEST_SUITE_P(Media, EveryKind, ::testing::ValuesIn(test_support::MediumKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

const MediumKind& KindNamed(const std::string& name) {
  for (const MediumKind& kind : test_support::MediumKinds())
    if (kind.name == name) return kind;
  throw std::invalid_argument(name);
}

// The pack as the script names it, found on the medium by the DOS rule:
// upper-cased for code page 437, the version and a trailing "." of a CD's
// names removed.
TEST(ImageNames, ThePackIsFoundByTheScriptsDosName) {
  const struct {
    const char* what;
    const char* kind;
    const char* packFile;  // on the host, before the image is made
    const char* datafile;  // as the script names it (CP437)
    const char* stored;    // the short entry patched in, if any
  } cases[] = {
      {"a short name holding a lower-case \x81 (ue)", "Fat12Floppy", "MULLER.PAK", "M\x9Aller.pak", "M\x81LLER  PAK"},
      {"a short name holding the capital \x9A", "Fat12Floppy", "MULLER.PAK", "m\x81ller.PAK", "M\x9ALLER  PAK"},
      {"a CD name without extension (SETUP.;1)", "PrimaryIso", "SETUP", "setup", nullptr},
      {"a CD name with its version (SETUP.PAK;1)", "PrimaryIso", "SETUP.PAK", "Setup.Pak", nullptr},
      {"an archive's name in another case", "Zip", "Setup.Pak", "sETUP.pAK", nullptr},
      {"a long FAT name", "Fat12Floppy", "Setup Package.pak", "SETUP PACKAGE.PAK", nullptr},
  };
  for (const auto& c : cases) {
    const MediumKind& kind = KindNamed(c.kind);
    if (const std::string missing = test_support::MissingTool(kind.tools); !missing.empty()) {
      ADD_FAILURE() << c.what << ": " << missing << " is missing (scripts/ensure-deps test)";
      continue;
    }
    TempDir temp;
    test_support::WriteMediaPackage(temp / "pkg", c.datafile, c.packFile);
    const std::string image = temp / kind.file;
    ASSERT_EQ(kind.make(image, temp / "pkg"), "") << c.what;
    if (c.stored != nullptr) {
      const std::uint64_t entry = test_support::FindInFile(image, "MULLER  PAK");
      ASSERT_NE(entry, std::string::npos) << c.what;
      ASSERT_TRUE(test_support::PatchFile(image, entry, c.stored)) << c.what;
    }
    const std::string digest = FileDigest(image);
    test_support::LayMediaTarget(temp / "c");
    const RunOutcome outcome = InstallFrom(temp, "c", image);
    EXPECT_EQ(outcome.exitCode, 0) << c.what << "\n" << fault::ScreenText(outcome) << outcome.startError;
    EXPECT_EQ(temp.Read("c/APP/bin/tool.exe"), test_support::MediaPack().substr(0, 200000)) << c.what;
    EXPECT_EQ(FileDigest(image), digest) << c.what;
  }
}

// Nothing can be made on an image: a destination there is a directory that
// cannot be created, or, where the folder is there already, files that
// cannot be written; a move or a line aimed at it fails as a failed user
// command does, silently, and the run completes.
TEST(ImageChanges, FailAsOnAWriteProtectedDisk) {
  VL_SKIP_WITHOUT("mformat", "mcopy");
  TempDir temp;
  temp.Write("media/OLD.TXT", "old");
  temp.Write("media/SETUP.INI", "[setup]\r\n");
  temp.MakeDirs("media/GAMES");
  const std::string floppy = temp / "disk1.img";
  ASSERT_EQ(test_support::MakeFloppy(floppy, temp / "media"), "");
  const std::string digest = FileDigest(floppy);
  const std::string script = test_support::CompleteScript(
      {"datafile=setup.pak"}, {"readme.txt", "5"},
      {"move:a:\\old.txt,a:\\new.txt;", "move:%installdir+readme.txt,a:\\;", "addini:a:\\setup.ini,path=%installdir;",
       "move:a:\\old.txt,c:\\old.txt;"});
  const struct {
    const char* typed;
    int exitCode;
    const char* shown;
  } cases[] = {{"A:\\APP", 5, fault::kNoDir},
               {"A:\\GAMES", 7, fault::kCantWrite},
               {"A:\\", 7, fault::kCantWrite},
               {"C:\\APP", 0, fault::kComplete}};
  for (const auto& c : cases) {
    TempDir drive;
    drive.Write("vlinstal.log", script);
    drive.Write("setup.pak", "hello");
    const RunOutcome outcome =
        test_support::RunWhole("C=" + drive.Path() + ";A=" + floppy, drive.Path(), std::string(c.typed) + "\r");
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.typed << outcome.startError;
    EXPECT_TRUE(fault::Shows(fault::ScreenText(outcome), c.shown)) << c.typed << "\n" << fault::ScreenText(outcome);
    const std::string made = c.exitCode == 0 ? "APP/\nAPP/readme.txt\n" : "";
    EXPECT_EQ(drive.Listing(), made + "setup.pak\nvlinstal.log\n") << c.typed;
    EXPECT_EQ(FileDigest(floppy), digest) << c.typed;
  }
}

// A file cut to its first count bytes.
void Cut(const std::string& path, std::uint64_t count) { std::filesystem::resize_file(path, count); }

// Each damage done to an image of the package (or an image of nothing at
// all), and how the run ends: a start-up error that names the image, or the
// failure message the stages give a failed read.
TEST(DamagedImage, EndsInAStartUpErrorOrAFailureNeverInCompletion) {
  struct Case {
    const char* what;
    const char* kind;
    std::function<void(const std::string& image)> damage;
    const char* from;        // the DOS path to start on; nullptr: the image itself
    const char* startError;  // found in the start-up error; nullptr: the run ends with a message
    int exitCode;
  };
  // The pack's chain changed at its tenth cluster: that entry set to what
  // value gives for the chain's first cluster.
  const auto packChain = [](std::uint32_t (*value)(std::uint32_t first)) {
    return [=](const std::string& image) {
      const std::uint32_t first = test_support::FirstClusterOf(image, "SETUP   PAK");
      ASSERT_NE(first, 0U);
      ASSERT_TRUE(test_support::SetFloppyFat(image, first + 9, value(first)));
    };
  };
  const Case cases[] = {
      {"random bytes", "Zip", [](const std::string& image) { std::ofstream(image, std::ios::binary) << fault::Pattern(65536); },
       nullptr, "not an ISO 9660 image, a FAT volume", -1},
      {"an ISO cut inside its folders", "PrimaryIso", [](const std::string& image) { Cut(image, std::uint64_t{36} * 1024); }, nullptr,
       "an ISO 9660 image that cannot be read", -1},
      {"an ISO cut inside the pack", "PrimaryIso",
       [](const std::string& image) { Cut(image, test_support::FindInFile(image, test_support::MediaPack().substr(0, 64)) + 100000); },
       nullptr, "an ISO 9660 image that cannot be read", -1},
      {"the pack's chain in a loop", "Fat12Floppy", packChain([](std::uint32_t first) { return first + 3; }), nullptr,
       nullptr, 7},
      {"the pack's chain off the volume", "Fat12Floppy", packChain([](std::uint32_t) { return 0xFF0U; }), nullptr,
       nullptr, 7},
      {"the pack's chain too short", "Fat12Floppy", packChain([](std::uint32_t) { return 0xFFFU; }), nullptr, nullptr, 7},
      {"the floppy cut inside the pack", "Fat12Floppy",
       [](const std::string& image) { Cut(image, test_support::FindInFile(image, test_support::MediaPack().substr(0, 64)) + 4096); },
       nullptr, nullptr, 7},
      {"the script's chain into a free cluster", "Fat12Floppy",
       [](const std::string& image) {
         const std::uint32_t first = test_support::FirstClusterOf(image, "VLINSTALLOG");
         ASSERT_NE(first, 0U);
         ASSERT_TRUE(test_support::SetFloppyFat(image, first, 0));
       },
       nullptr, nullptr, 4},
      {"a folder that holds itself", "Fat12Floppy",
       [](const std::string& image) {
         const std::uint32_t sub = test_support::FirstClusterOf(image, "SUB        ");
         ASSERT_NE(sub, 0U);
         const std::uint64_t inner = test_support::FindInFile(image, "INNER      ");
         ASSERT_TRUE(test_support::PatchFile(image, inner + 26, {static_cast<char>(sub & 0xFF), static_cast<char>(sub >> 8)}));
       },
       "A:\\SUB\\INNER", "the image is damaged", -1},
      {"a ZIP cut short", "Zip", [](const std::string& image) { Cut(image, 150000); }, nullptr, "not an ISO 9660 image", -1},
      {"a 7z cut short", "Solid7z", [](const std::string& image) { Cut(image, 150000); }, nullptr, "not an ISO 9660 image", -1},
      {"a tar.gz cut short", "TarGz", [](const std::string& image) { Cut(image, 150000); }, nullptr, "not an ISO 9660 image", -1},
  };
  for (const Case& c : cases) {
    const MediumKind& kind = KindNamed(c.kind);
    const std::string missing = test_support::MissingTool(kind.tools);
    if (!missing.empty()) {
      ADD_FAILURE() << c.what << ": " << missing << " is missing (scripts/ensure-deps test)";
      continue;
    }
    TempDir temp;
    test_support::WriteMediaPackage(temp / "pkg");
    temp.Write("pkg/sub/inner/in.txt", "inner");
    const std::string image = temp / kind.file;
    ASSERT_EQ(kind.make(image, temp / "pkg"), "") << c.what;
    c.damage(image);
    const std::string digest = FileDigest(image);
    test_support::LayMediaTarget(temp / "c");
    const vlfuzz::TreeSnapshot before = vlfuzz::Snapshot(temp / "c");
    const RunOutcome outcome = c.from == nullptr ? InstallFrom(temp, "c", image)
                                                 : InstallFrom(temp, "c", c.from, test_support::kMediaInstallDir,
                                                               ";A=" + image);
    const std::string screen = fault::ScreenText(outcome);
    EXPECT_FALSE(fault::Shows(screen, fault::kComplete)) << c.what;
    if (c.startError != nullptr) {
      EXPECT_NE(outcome.startError.find(c.startError), std::string::npos) << c.what << ": " << outcome.startError;
      EXPECT_NE(outcome.startError.find(c.from == nullptr ? image : c.from), std::string::npos) << c.what;
      EXPECT_EQ(vlfuzz::Difference(before, vlfuzz::Snapshot(temp / "c")), "") << c.what;
    } else {
      EXPECT_EQ(outcome.startError, "") << c.what;
      EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what << "\n" << screen;
      EXPECT_EQ(fault::EndShown(screen), c.exitCode) << c.what << "\n" << screen;
    }
    EXPECT_EQ(FileDigest(image), digest) << c.what;
  }
}

}  // namespace
