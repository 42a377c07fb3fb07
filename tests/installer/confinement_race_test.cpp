// Installs of many small files while another thread keeps swapping the
// destination's folder for a symbolic link to a folder outside the drives
// (absolute, or climbing out relative to it) and back again. Whatever each
// install then does, nothing may ever appear outside the drives, in either
// way of resolving names. Bounded by the number of installs, not by time.

#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/tree_snapshot.h"
#include "tests/installer/fault_support.h"
#include "tests/support/resolution_modes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kInstalls = 200;
constexpr int kFiles = 150;

class ConfinementRace : public test_support::BothResolutions {};
VL_BOTH_RESOLUTIONS(ConfinementRace);

// A package on D: of kFiles small files in the destination's folder SUB.
void WritePackage(const test_support::TempDir& root) {
  std::vector<std::string> entries;
  std::string pack;
  for (int i = 0; i < kFiles; ++i) {
    entries.push_back("SUB\\F" + std::to_string(i) + ".TXT");
    entries.push_back("3");
    pack += "abc";
  }
  root.Write("d/vlinstal.log",
             test_support::CompleteScript({"datafile=setup.pak", "totalbytes=" + std::to_string(pack.size())}, entries));
  root.Write("d/setup.pak", pack);
}

TEST_P(ConfinementRace, AFolderSwappedForALinkOutsideNeverLeadsOut) {
  test_support::TempDir root;
  root.Write("outside/keep.txt", "keep");
  root.MakeDirs("c/DEST/SUB");
  WritePackage(root);
  fs::create_directory_symlink(root / "outside", root / "c/DEST/ABS");
  fs::create_directory_symlink("../../outside", root / "c/DEST/REL");
  const auto before = vlfuzz::Snapshot(root / "outside");

  const std::string sub = root / "c/DEST/SUB";
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // Each exchange is atomic: SUB is always there, a folder or a link.
    for (unsigned turn = 0; !done.load(); ++turn) {
      const std::string link = root / (turn % 2 == 0 ? "c/DEST/ABS" : "c/DEST/REL");
      renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
      std::this_thread::yield();
      renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
  });
  int completed = 0;
  for (int install = 0; install < kInstalls; ++install) {
    const auto outcome = test_support::RunWhole("C=" + root / "c" + ";D=" + root / "d", root / "d", "C:\\DEST\r");
    completed += fault::Shows(fault::ScreenText(outcome), fault::kComplete) ? 1 : 0;
  }
  done = true;
  swapper.join();

  EXPECT_EQ(vlfuzz::Difference(before, vlfuzz::Snapshot(root / "outside")), "");
  RecordProperty("completed", completed);
}

}  // namespace
