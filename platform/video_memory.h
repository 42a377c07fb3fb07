#pragma once
// The PC's colour text display: 2000 cells of character byte and attribute
// byte in reading order, and the hardware cursor. The screen operations change
// only this; the presenter shows it on a terminal.

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kColumns * kRows;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct VideoMemory {
  std::array<Cell, kCells> cells{};
  // The hardware cursor, counted from 0 as the BIOS keeps it. It shows at the
  // cell of index cursorRow * 80 + cursorColumn, hidden when that is off the
  // screen.
  std::uint8_t cursorColumn = 0;
  std::uint8_t cursorRow = 0;
  // Beeps asked for so far (byte 7); the presenter rings the bell for each new one.
  unsigned beeps = 0;

  Cell& At(int column0, int row0) { return cells[Index(column0, row0)]; }
  const Cell& At(int column0, int row0) const { return cells[Index(column0, row0)]; }
  static std::size_t Index(int column0, int row0) {
    return static_cast<std::size_t>(row0) * kColumns + static_cast<std::size_t>(column0);
  }
};

}  // namespace platform
