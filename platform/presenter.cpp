#include "platform/presenter.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {
namespace {

// A burst of beeps between two frames rings at most this often.
constexpr unsigned kMostBellsAtOnce = 8;

// The VGA palette in PC colour order.
constexpr std::array<unsigned, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The PC orders blue, green, red from bit 0; ANSI red, green, blue.
int AnsiColour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

void AppendRgb(std::string& out, const char* lead, unsigned rgb) {
  out += lead;
  AppendNumber(out, (rgb >> 16) & 0xFF);
  out += ';';
  AppendNumber(out, (rgb >> 8) & 0xFF);
  out += ';';
  AppendNumber(out, rgb & 0xFF);
}

// The SGR parameters of one colour half. Blink (bit 7) is not shown: the
// installer never sets it, and blinking text is not what a terminal user
// would expect from a background colour either.
void AppendForeground(std::string& out, int pc, bool trueColor) {
  if (trueColor) return AppendRgb(out, "38;2;", kVga[static_cast<std::size_t>(pc)]);
  AppendNumber(out, static_cast<unsigned>((pc & 8 ? 90 : 30) + AnsiColour(pc & 7)));
}

void AppendBackground(std::string& out, int pc, bool trueColor) {
  if (trueColor) return AppendRgb(out, "48;2;", kVga[static_cast<std::size_t>(pc)]);
  AppendNumber(out, static_cast<unsigned>(40 + AnsiColour(pc)));
}

// How bright a PC colour looks (the weights of the eye, per mille).
unsigned Luma(int pc) {
  const unsigned rgb = kVga[static_cast<std::size_t>(pc)];
  return 299 * ((rgb >> 16) & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF);
}

// The glyphs that show both of a cell's colours as a texture: the shades,
// the full block and the half blocks.
bool IsTexture(std::uint8_t character) {
  return (character >= 0xB0 && character <= 0xB2) || (character >= 0xDB && character <= 0xDF);
}

// Without colours, a cell on a coloured ground (a box, a bar's frame) is
// shown in reverse video, so that the boxes stand out from the screen's
// black and a black field from the box around it. A texture keeps the
// brighter of its two colours as the ink, reversed where the background is
// the brighter: the bar's two parts stay apart, and a shadow of full
// blocks, darker than its box, shows dark beside it.
bool Reversed(const Cell& cell) {
  const int background = (cell.attribute >> 4) & 0x07;
  if (IsTexture(cell.character)) return Luma(background) > Luma(cell.attribute & 0x0F);
  return background != 0;
}

}  // namespace

void Presenter::SetSize(int columns, int rows, std::int64_t nowMs) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  valid_ = false;
  noticeUntilMs_ = TooSmall() ? nowMs + kNoticeMs : -1;
}

std::int64_t Presenter::NoticeLeftMs(std::int64_t nowMs) const {
  return noticeShown_ ? std::max<std::int64_t>(noticeUntilMs_ - nowMs, 0) : -1;
}

void Presenter::EndNotice() {
  if (noticeUntilMs_ > 0) noticeUntilMs_ = 0;
}

void Presenter::MoveTo(std::string& out, int column, int row) {
  if (column == atColumn_ && row == atRow_) return;
  out += "\x1b[";
  AppendNumber(out, static_cast<unsigned>(row + 1));
  if (column > 0) {
    out += ';';
    AppendNumber(out, static_cast<unsigned>(column + 1));
  }
  out += 'H';
  atColumn_ = column;
  atRow_ = row;
}

void Presenter::SetAttribute(std::string& out, const Cell& cell) {
  const std::uint8_t attribute = cell.attribute;
  if (colours_ == Colours::kNone) {
    const int reversed = Reversed(cell) ? 1 : 0;  // attribute_ holds this flag
    if (attribute_ == reversed) return;
    out += reversed != 0 ? "\x1b[0;7m" : "\x1b[0m";
    attribute_ = reversed;
    return;
  }
  const bool trueColor = colours_ == Colours::kTrueColor;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int shownForeground = attribute_ & 0x0F;
  const int shownBackground = (attribute_ >> 4) & 0x07;
  if (attribute_ >= 0 && foreground == shownForeground && background == shownBackground) return;
  out += "\x1b[";
  if (attribute_ < 0) {
    out += "0;";
    AppendForeground(out, foreground, trueColor);
    out += ';';
    AppendBackground(out, background, trueColor);
  } else if (foreground != shownForeground && background != shownBackground) {
    AppendForeground(out, foreground, trueColor);
    out += ';';
    AppendBackground(out, background, trueColor);
  } else if (foreground != shownForeground) {
    AppendForeground(out, foreground, trueColor);
  } else {
    AppendBackground(out, background, trueColor);
  }
  out += 'm';
  attribute_ = attribute & 0x7F;
}

int Presenter::PictureRows() const {
  if (rows_ > kRows) return kRows;
  return noticeShown_ ? rows_ - 1 : rows_;
}

// The terminal blank in its own colours, so that nothing a shell left there
// shows beside or under the picture.
void Presenter::Clear(std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  attribute_ = -1;
  atColumn_ = atRow_ = 0;
  cursorShown_ = -1;
}

// Cut to the width, short of the last column (no wrap).
void Presenter::PaintNotice(std::string& out) {
  // The size needed first, so that a narrow terminal still shows it.
  std::string text = "Needs " + std::to_string(kColumns) + " x " + std::to_string(kRows) + ", this terminal is " +
                     std::to_string(columns_) + " x " + std::to_string(rows_);
  text.resize(std::min(text.size(), static_cast<std::size_t>(columns_ - 1)));
  MoveTo(out, 0, NoticeRow());
  out += "\x1b[0;7m" + text + "\x1b[0m";
  attribute_ = -1;
  atColumn_ = atRow_ = -1;
  noticeShown_ = true;
}

// A picture row is painted whole again, which covers the notice (never
// longer than the row); below the picture the row is cleared.
void Presenter::TakeBackNoticeRow(std::string& out) {
  noticeShown_ = false;
  if (NoticeRow() < kRows) {
    rowToRepaint_ = NoticeRow();
    return;
  }
  MoveTo(out, 0, NoticeRow());
  out += "\x1b[0m\x1b[J";
  attribute_ = -1;
}

void Presenter::PaintCells(std::string& out, const VideoMemory& video) {
  const int rows = PictureRows();
  const int columns = std::min(columns_, kColumns);
  for (int row = 0; row < rows; ++row) {
    const bool rowKnown = valid_ && row != rowToRepaint_;
    for (int column = 0; column < columns; ++column) {
      const auto index = static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
      const Cell& wanted = video.cells[index];
      if (rowKnown && shown_[index] == wanted) continue;
      MoveTo(out, column, row);
      SetAttribute(out, wanted);
      AppendUtf8(out, wanted.character == 0 ? U' ' : Cp437ToUnicode(wanted.character));
      shown_[index] = wanted;
      // At the right edge the terminal's cursor waits to wrap: where it
      // stands then is not to be relied on.
      atColumn_ = column + 1 < columns_ ? column + 1 : -1;
    }
  }
  rowToRepaint_ = -1;
}

void Presenter::PlaceCursor(std::string& out, const VideoMemory& video) {
  const unsigned index = video.cursorRow * unsigned{kColumns} + video.cursorColumn;
  const int column = static_cast<int>(index % kColumns);
  const int row = static_cast<int>(index / kColumns);
  const bool visible = index < kCells && column < columns_ && row < PictureRows();
  if (visible) {
    MoveTo(out, column, row);
    if (cursorShown_ != 1) out += "\x1b[?25h";
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
  }
  cursorShown_ = visible ? 1 : 0;
}

std::string Presenter::Frame(const VideoMemory& video, std::int64_t nowMs) {
  std::string out;
  if (!valid_) {
    Clear(out);
    noticeShown_ = false;
    if (noticeUntilMs_ >= 0 && nowMs < noticeUntilMs_) PaintNotice(out);
  } else if (noticeShown_ && nowMs >= noticeUntilMs_) {
    TakeBackNoticeRow(out);
  }
  PaintCells(out, video);
  valid_ = true;
  PlaceCursor(out, video);
  const unsigned bells = std::min(video.beeps - beeps_, kMostBellsAtOnce);
  out.append(bells, '\a');
  beeps_ = video.beeps;
  return out;
}

std::string Presenter::Leave() const {
  std::string out = "\x1b[0m";
  if (rows_ > kRows) {
    out += "\x1b[";
    AppendNumber(out, kRows + 1);
    out += "H";
  } else {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(rows_));
    out += "H\r\n";
  }
  out += "\x1b[J\x1b[?25h";
  return out;
}

}  // namespace platform
