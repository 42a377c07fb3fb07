// Names that try to climb out of the drives: file and directory entries,
// moves, addini files, the pack's name and the typed destination, with "..",
// a drive root in front, and symbolic links inside drive C: that point out
// of it. None of them may create, change or reveal anything outside the
// mapped folders; everything around the drives (the folder beside them and
// the two folders above them) is compared byte for byte before and after.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/resolution_modes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::CompleteScript;
using test_support::TempDir;

constexpr const char* kSecret = "TOP-SECRET-42";

// <root>/up/here/c is C: and the current directory, <root>/up/here/d is D:,
// and <root>/up/here/outside lies beside them, reachable only through the
// links. A climb of two or three levels out of C: would land in here/ or up/,
// where the listing sees it.
struct Drives {
  TempDir root;
  std::string here = root / "up/here";
  Drives() {
    root.Write("up/above.txt", "above\r\n");
    root.Write("up/here/outside/secret.txt", kSecret);
    root.Write("up/here/outside/setup.ini", std::string("[outside]\r\n") + kSecret + "\r\n");
    root.Write("up/here/c/setup.pak", "abcdefghij");
    root.Write("up/here/c/config/setup.ini", "[setup]\r\n");
    root.MakeDirs("up/here/c/docs");
    root.MakeDirs("up/here/d");
    fs::create_directory_symlink("../outside", here + "/c/link");
    fs::create_directory_symlink(here + "/outside", here + "/c/abslink");
    fs::create_symlink("../outside/secret.txt", here + "/c/filelink");
    fs::create_symlink("../outside/setup.ini", here + "/c/inilink");
  }
  test_support::RunOutcome Install(const std::string& script, const std::string& keys) {
    root.Write("up/here/c/vlinstal.log", script);
    return test_support::RunWhole("C=" + here + "/c;D=" + here + "/d", here + "/c", keys);
  }
  // Everything below the temporary folder except what lies inside the drives.
  vlfuzz::TreeSnapshot AroundTheDrives() const {
    auto tree = vlfuzz::Snapshot(root.Path());
    std::erase_if(tree, [](const auto& entry) {
      return entry.first.rfind("up/here/c/", 0) == 0 || entry.first.rfind("up/here/d/", 0) == 0;
    });
    return tree;
  }
  // Every file of the drives that holds the secret's bytes, links not followed.
  std::string Revealed() const {
    std::string found;
    for (const char* drive : {"/c", "/d"})
      for (const auto& entry : fs::recursive_directory_iterator(here + drive)) {
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (bytes.str().find(kSecret) != std::string::npos) found += entry.path().string() + "\n";
      }
    return found;
  }
};

struct Climb {
  const char* name;
  std::string script;
  const char* keys;
};

std::string Entries(const std::vector<std::string>& entries) {
  return CompleteScript({"datafile=setup.pak", "totalbytes=10"}, entries);
}
std::string User(const std::vector<std::string>& user) {
  return CompleteScript({"datafile=setup.pak", "totalbytes=2"}, {"a.txt", "2"}, user);
}

// Every case holds in both ways of resolving names.
class ConfinementTest : public test_support::BothResolutions {};
VL_BOTH_RESOLUTIONS(ConfinementTest);

TEST_P(ConfinementTest, NothingOutsideTheDrivesIsCreatedChangedOrRevealed) {
  const Climb climbs[] = {
      {"file entry up three levels", Entries({"..\\..\\..\\x", "3"}), "C:\\APP\r"},
      {"file entry from the root up", Entries({"C:\\..\\..\\x", "3"}), "C:\\APP\r"},
      {"file entry through a link", Entries({"link\\x", "3"}), "C:\\\r"},
      {"file entry through an absolute link", Entries({"abslink\\x", "3"}), "C:\\\r"},
      {"file entry onto a file link", Entries({"filelink", "3"}), "C:\\\r"},
      {"file entry down a link and back up", Entries({"link\\..\\link\\x", "3"}), "C:\\\r"},
      {"directory entry through a link", Entries({"create dir", "link\\newdir", "b", "1"}), "C:\\\r"},
      {"directory entry climbing", Entries({"create dir", "..\\..\\newdir", "b", "1"}), "C:\\APP\r"},
      {"directory entry from the root up", Entries({"create dir", "C:\\..\\..\\newdir", "b", "1"}), "C:\\APP\r"},
      {"directory entry up three levels", Entries({"create dir", "..\\..\\..\\x", "b", "1"}), "C:\\APP\r"},
      {"move of the file beside the drive", User({"move:..\\outside\\secret.txt,c:\\docs;"}), "C:\\APP\r"},
      {"move from the root up", User({"move:C:\\..\\..\\here\\outside\\secret.txt,c:\\docs;"}), "C:\\APP\r"},
      {"move up three levels", User({"move:%installdir+a.txt,..\\..\\..\\x;"}), "C:\\APP\r"},
      {"move out of a link", User({"move:link\\secret.txt,c:\\docs;"}), "C:\\APP\r"},
      {"move of a file link", User({"move:filelink,c:\\docs;"}), "C:\\APP\r"},
      {"move into a link", User({"move:%installdir+a.txt,c:\\link;"}), "C:\\APP\r"},
      {"move up and out", User({"move:%installdir+a.txt,c:\\..\\..\\outside;"}), "C:\\APP\r"},
      {"move to the other drive", User({"move:%installdir+a.txt,d:\\;"}), "C:\\APP\r"},
      {"addini through a link", User({"addini:link\\setup.ini,x=1;"}), "C:\\APP\r"},
      {"addini onto a file link", User({"addini:c:\\inilink,x=1;"}), "C:\\APP\r"},
      {"addini climbing", User({"addini:..\\..\\outside\\setup.ini,x=1;"}), "C:\\APP\r"},
      {"addini of the file beside the drive", User({"addini:..\\outside\\setup.ini,x=1;"}), "C:\\APP\r"},
      {"addini from the root up", User({"addini:C:\\..\\..\\x.ini,x=1;"}), "C:\\APP\r"},
      {"addini up three levels", User({"addini:..\\..\\..\\x.ini,x=1;"}), "C:\\APP\r"},
      {"pack through a link", CompleteScript({"datafile=link\\secret.txt", "totalbytes=13"}, {"copy.txt", "13"}), "C:\\\r"},
      {"pack through a file link", CompleteScript({"datafile=filelink", "totalbytes=13"}, {"copy.txt", "13"}), "C:\\\r"},
      {"destination through a link", Entries({"x", "3"}), "C:\\link\\NEW\r"},
      {"destination is a link", Entries({"x", "3"}), "abslink\r"},
      {"destination climbing", Entries({"x", "3"}), "..\\..\\..\\NEW\r"},
  };
  for (const Climb& climb : climbs) {
    SCOPED_TRACE(climb.name);
    Drives drives;
    const auto aroundBefore = drives.AroundTheDrives();
    const auto linksBefore = vlfuzz::LinkTargets(vlfuzz::Snapshot(drives.root.Path()));
    const auto outcome = drives.Install(climb.script, climb.keys);
    EXPECT_EQ(outcome.exitCode, fault::EndShown(fault::ScreenText(outcome))) << fault::ScreenText(outcome);

    EXPECT_EQ(vlfuzz::Difference(aroundBefore, drives.AroundTheDrives()), "");
    EXPECT_EQ(drives.Revealed(), "");
    // No link was made or retargeted (a move may carry one elsewhere in its
    // drive).
    EXPECT_EQ(vlfuzz::LinkTargets(vlfuzz::Snapshot(drives.root.Path())), linksBefore);
  }
}

// Hard links inside C: to the files beside the drives. A file entry writes a
// new file in the link's place, an addini refuses it (and the next command
// still runs), a move carries the name along; the files outside keep their
// bytes.
TEST(ConfinementTest, HardLinksLeadNowhere) {
  const std::string outsideIni = std::string("[outside]\r\n") + kSecret + "\r\n";
  const struct {
    const char* name;
    std::string script;
    const char* keys;
    const char* linked;    // the linked name in C: afterwards, and its bytes then
    std::string bytes;
    const char* outside;   // the file outside it was linked to, and its links then
    std::uintmax_t links;
    const char* config;    // C:\CONFIG\SETUP.INI then
  } cases[] = {
      {"file entry onto a hard link", Entries({"hard.txt", "3"}), "C:\\\r", "hard.txt", "abc", "secret.txt", 1,
       "[setup]\r\n"},
      {"addini onto a hard link", User({"addini:c:\\hard.ini,x=1;", "addini:c:\\config\\setup.ini,y=2;"}), "C:\\APP\r",
       "hard.ini", outsideIni, "setup.ini", 2, "[setup]\r\ny=2\r\n"},
      {"move of a hard link", User({"move:hard.txt,c:\\docs;"}), "C:\\APP\r", "docs/hard.txt", kSecret,
       "secret.txt", 2, "[setup]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drives drives;
    fs::create_hard_link(drives.here + "/outside/secret.txt", drives.here + "/c/hard.txt");
    fs::create_hard_link(drives.here + "/outside/setup.ini", drives.here + "/c/hard.ini");
    const auto aroundBefore = drives.AroundTheDrives();
    const auto outcome = drives.Install(c.script, c.keys);
    EXPECT_TRUE(fault::Shows(fault::ScreenText(outcome), fault::kComplete)) << fault::ScreenText(outcome);

    EXPECT_EQ(vlfuzz::Difference(aroundBefore, drives.AroundTheDrives()), "");
    EXPECT_EQ(drives.root.Read(std::string("up/here/c/") + c.linked), c.bytes);
    EXPECT_EQ(fs::hard_link_count(drives.here + "/outside/" + c.outside), c.links);
    EXPECT_EQ(drives.root.Read("up/here/c/config/setup.ini"), c.config);
  }
}

// A climb that stays inside is no escape: ".." at a drive's root stays at
// the root, so the file lands in the drive, not above it.
TEST_P(ConfinementTest, ClimbingAboveTheRootStaysAtTheRoot) {
  Drives drives;
  const auto outcome = drives.Install(Entries({"..\\..\\..\\x", "3"}), "C:\\APP\r");
  EXPECT_TRUE(fault::Shows(fault::ScreenText(outcome), fault::kComplete)) << fault::ScreenText(outcome);
  EXPECT_EQ(drives.root.Read("up/here/c/x"), "abc");
}

}  // namespace
