#pragma once
// Shows video memory on a terminal: from the cells the terminal shows now to
// the cells wanted, the bytes to send. Pure: it keeps both pictures and
// writes nothing itself. The picture sits at the terminal's top-left, in its
// main screen, clipped to the terminal's size, alone on it.

#include <array>
#include <string>

#include "platform/colours.h"
#include "platform/video_memory.h"

namespace platform {

class Presenter {
 public:
  explicit Presenter(Colours colours) : colours_(colours) {}

  // The terminal's size in cells; the next frame clears the terminal and
  // paints everything again.
  void SetSize(int columns, int rows);

  // The bytes that change the terminal from what it shows to the picture in
  // video: changed cells only, cursor moves and colour changes only where
  // needed, the cursor at its cell (or hidden), a bell for each new beep.
  // The first frame after a new size clears the terminal first, and on a
  // terminal smaller than the picture adds a line that says the size needed.
  // Empty when nothing changed. Afterwards the terminal counts as showing it.
  std::string Frame(const VideoMemory& video);

  // Colours reset, the cursor shown, on the line below the picture, and
  // everything below that line cleared.
  std::string Leave() const;

 private:
  bool TooSmall() const { return columns_ < kColumns || rows_ < kRows; }
  // The picture's rows that the terminal shows (the notice takes the last
  // row of a terminal that is not tall enough).
  int PictureRows() const;
  void Clear(std::string& out);
  void PaintNotice(std::string& out);
  void MoveTo(std::string& out, int column, int row);
  void SetAttribute(std::string& out, std::uint8_t attribute);
  void PaintCells(std::string& out, const VideoMemory& video);
  void PlaceCursor(std::string& out, const VideoMemory& video);

  Colours colours_;
  int columns_ = kColumns;
  int rows_ = kRows;
  bool valid_ = false;               // shown_ is what the terminal holds
  std::array<Cell, kCells> shown_{};
  int attribute_ = -1;               // the terminal's colours, -1 unknown
  int atColumn_ = -1, atRow_ = -1;   // the terminal's cursor, -1 unknown
  int cursorShown_ = -1;             // 1 shown, 0 hidden, -1 unknown
  unsigned beeps_ = 0;
};

}  // namespace platform
