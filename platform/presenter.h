#pragma once
// Shows video memory on a terminal: from the cells the terminal shows now to
// the cells wanted, the bytes to send. Pure: it keeps both pictures and
// writes nothing itself. The picture sits at the terminal's top-left, in its
// main screen, clipped to the terminal's size, alone on it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/colours.h"
#include "platform/video_memory.h"

namespace platform {

class Presenter {
 public:
  // How long the line that says the size needed stands after a terminal
  // is found too small.
  static constexpr std::int64_t kNoticeMs = 3000;

  explicit Presenter(Colours colours) : colours_(colours) {}

  // The terminal's size in cells, found at nowMs (milliseconds on a clock
  // that never goes back; the caller's); the next frame clears the terminal
  // and paints everything again.
  void SetSize(int columns, int rows, std::int64_t nowMs);

  // The bytes that change the terminal from what it shows to the picture in
  // video at nowMs: changed cells only, cursor moves and colour changes only
  // where needed, the cursor at its cell (or hidden), a bell for each new
  // beep. The first frame after a new size clears the terminal first, and on
  // a terminal smaller than the picture adds a line that says the size
  // needed; once that has stood kNoticeMs, a frame gives its row back to the
  // picture. Empty when nothing changed. Afterwards the terminal counts as
  // showing it.
  std::string Frame(const VideoMemory& video, std::int64_t nowMs);
  // The milliseconds until the size notice's row is due back (0: at the next
  // frame); -1 when no notice stands.
  std::int64_t NoticeLeftMs(std::int64_t nowMs) const;
  // The next frame gives the notice's row back, whatever its time: the
  // picture the run ends with keeps no notice.
  void EndNotice();

  // Colours reset, the cursor shown, on the line below the picture, and
  // everything below that line cleared.
  std::string Leave() const;

 private:
  bool TooSmall() const { return columns_ < kColumns || rows_ < kRows; }
  // The picture's rows that the terminal shows (a notice standing takes the
  // last row of a terminal that is not tall enough).
  int PictureRows() const;
  // Below the picture when the terminal is tall enough, else its last row.
  int NoticeRow() const { return std::min(rows_ - 1, kRows); }
  void Clear(std::string& out);
  void PaintNotice(std::string& out);
  void TakeBackNoticeRow(std::string& out);
  void MoveTo(std::string& out, int column, int row);
  void SetAttribute(std::string& out, const Cell& cell);
  void PaintCells(std::string& out, const VideoMemory& video);
  void PlaceCursor(std::string& out, const VideoMemory& video);

  Colours colours_;
  int columns_ = kColumns;
  int rows_ = kRows;
  bool valid_ = false;               // shown_ is what the terminal holds
  std::int64_t noticeUntilMs_ = -1;  // when the size notice's row is due back; -1: no notice
  bool noticeShown_ = false;         // the notice stands on the terminal
  int rowToRepaint_ = -1;            // a row the terminal holds other cells in than shown_
  std::array<Cell, kCells> shown_{};
  int attribute_ = -1;               // the terminal's colours, -1 unknown
  int atColumn_ = -1, atRow_ = -1;   // the terminal's cursor, -1 unknown
  int cursorShown_ = -1;             // 1 shown, 0 hidden, -1 unknown
  unsigned beeps_ = 0;
};

}  // namespace platform
