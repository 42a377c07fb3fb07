/*
 * Sets up a drive table or a whole machine over a fresh temporary folder and throws when that
 * fails, so a test never sees a half-built rig. The rigs declare the folder first, so it is
 * destroyed last, after what was started on it.
 */
#include "tests/support/screen_fixture.h"

#include <stdexcept>

namespace test_support {

namespace {
platform::DriveTable DriveC(const TempDir& dir, bool driveD = false) {
  std::string error;
  std::string setting = "C=" + dir.Path();
  if (driveD) {
    // The subfolder is made before the setting that names it is parsed: "C=/tmp/x;D=/tmp/x/d".
    dir.MakeDirs("d");
    setting += ";D=" + dir / "d";
  }
  auto table = platform::DriveTable::Parse(setting.c_str(), dir.Path(), error);
  if (!table) throw std::runtime_error("drive table: " + error);
  return *table;
}
}  // namespace

DriveRig::DriveRig(bool driveD) {
  std::string error;
  fs = platform::DosFs::Start(DriveC(dir, driveD), dir.Path(), error);
  if (!fs) throw std::runtime_error("file system: " + error);
}

ScreenRig::ScreenRig(std::string keys) {
  std::string error;
  machine = MachineBuilder(dir.Path()).Drives("C=" + dir.Path()).Keys(std::move(keys)).Start(error);
  if (!machine) throw std::runtime_error("machine: " + error);
  screen = std::make_unique<TextScreen>(*machine, io);
}

std::string ScreenRig::Text(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text.push_back(static_cast<char>(Char(column, row)));
  return text;
}

// Callers count cells from 1, the video memory from 0: column 1, row 1 is At(0, 0).
std::uint8_t ScreenRig::Char(int column, int row) { return Video().At(column - 1, row - 1).character; }
std::uint8_t ScreenRig::Attr(int column, int row) { return Video().At(column - 1, row - 1).attribute; }

}  // namespace test_support
