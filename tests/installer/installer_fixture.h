#pragma once
// Helpers of the installer's tests: machines over temporary folders, and
// reading the message box and the bar off the cells.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/run.h"
#include "platform/machine.h"
#include "platform/video_memory.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_builder.h"
#include "tests/support/whole_run.h"

namespace installer_test {

// A machine with the keys piped in and no display.
inline std::unique_ptr<platform::Machine> StartMachine(const std::string& drives, const std::string& hostCwd,
                                                       const std::string& keys = "") {
  std::string error;
  return test_support::MachineBuilder(hostCwd).Drives(drives).Keys(keys).Start(error);
}

// Runs a stage; the exit code when it ended the process, nothing when it returned.
template <class Stage>
std::optional<int> EndOf(Stage&& stage) {
  return test_support::ExitCodeOf(std::forward<Stage>(stage));
}

inline std::string RowText(const platform::VideoMemory& video, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column)
    text.push_back(static_cast<char>(video.At(column - 1, row - 1).character));
  return text;
}

// The text inside the message box (row 14, columns 14 to 67), blanks trimmed.
inline std::string Message(const platform::VideoMemory& video) {
  std::string text = RowText(video, 14, 14, 67);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The bar's cells: ▓ in blue on black from column 16 of row 18.
inline int BarCells(const platform::VideoMemory& video) {
  int cells = 0;
  while (cells < 50 && video.At(15 + cells, 17).character == 178 && video.At(15 + cells, 17).attribute == 1) ++cells;
  return cells;
}

inline bool ProgressFrameShown(const platform::VideoMemory& video) { return video.At(14, 16).character == 201; }

}  // namespace installer_test
