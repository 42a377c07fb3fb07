#pragma once
// Rigs for the common and screen tests: a DOS file system over a temporary
// folder mapped as C:, and a whole machine whose keys are given bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "common/pending_io_status.h"
#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "screen/text_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"

namespace test_support {

// C: is the temporary folder, which is also the current directory; with
// driveD, D: is its subfolder "d".
struct DriveRig {
  explicit DriveRig(bool driveD = false);
  TempDir dir;
  std::unique_ptr<platform::DosFs> fs;
  common::PendingIoStatus io;
};

// A machine with C: on a temporary folder, the keys as piped bytes (their end
// is a Ctrl-Break once a key is awaited), and the run's screen state.
struct ScreenRig {
  explicit ScreenRig(std::string keys = "");
  TempDir dir;
  std::unique_ptr<platform::Machine> machine;
  common::PendingIoStatus io;
  std::unique_ptr<TextScreen> screen;

  platform::VideoMemory& Video() { return machine->Video(); }
  // The cells of a row (1 to 25), columns from..to, as bytes.
  std::string Text(int row, int from = 1, int to = 80);
  std::uint8_t Char(int column, int row);
  std::uint8_t Attr(int column, int row);
  // The cursor counted from 1, as SetCursor takes it.
  int CursorColumn() { return Video().cursorColumn + 1; }
  int CursorRow() { return Video().cursorRow + 1; }
  // Runs an action that may end the process; the exit code, or -1 when it returned.
  template <typename Action>
  int ExitCodeOf(Action action) {
    return test_support::ExitCodeOf(action).value_or(-1);
  }
};

}  // namespace test_support
