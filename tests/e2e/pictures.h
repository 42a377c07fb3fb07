#pragma once
// The installer's pictures as the PC draws them, built cell by cell from the
// drawing rules, to hold against what the terminal shows.

#include <string>

#include "tests/support/ansi_screen.h"

namespace e2e {

using test_support::DosPicture;

inline constexpr int kBlue = 1;
inline constexpr int kYellow = 14;
inline constexpr int kWhiteOnGreen = 15 + 16 * 2;
inline constexpr int kWhiteOnBlack = 15;
inline constexpr int kGreyOnBlack = 8;
inline constexpr int kGreyOnGreen = 8 + 16 * 2;

inline constexpr char kLight = '\xB0';   // ░
inline constexpr char kMedium = '\xB1';  // ▒
inline constexpr char kDark = '\xB2';    // ▓
inline constexpr char kFull = '\xDB';    // █

inline std::string Times(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }
inline std::string FrameTop(int inner) { return "\xC9" + Times(inner, '\xCD') + "\xBB"; }
inline std::string FrameSide(int inner) { return "\xBA" + Times(inner, ' ') + "\xBA"; }
inline std::string FrameBottom(int inner) { return "\xC8" + Times(inner, '\xCD') + "\xBC"; }

// The title screen with the product title in its frame (column 40 less half
// the length, halves to the even neighbour).
inline DosPicture TitleScreen(const std::string& title, int columns = 80, int rows = 25) {
  DosPicture picture(columns, rows);
  for (int row = 1; row <= 25; ++row) picture.Put(1, row, kBlue, Times(80, kMedium));
  picture.Put(80, 25, kBlue, " ");
  picture.Put(1, 25, kYellow, "VELMORA INSTALL V1.30" + Times(49, ' ') + "[VLM1996]");
  picture.Put(10, 3, kWhiteOnGreen, FrameTop(60));
  picture.Put(10, 4, kWhiteOnGreen, "\xBA" + Times(22, ' ') + "Installation of" + Times(23, ' ') + "\xBA");
  picture.Put(10, 5, kWhiteOnGreen, FrameSide(60));
  picture.Put(10, 6, kWhiteOnGreen, FrameSide(60));
  picture.Put(10, 7, kWhiteOnGreen, FrameBottom(60));
  for (int row = 4; row <= 8; ++row) picture.Put(72, row, kGreyOnBlack, std::string(1, kDark));
  picture.Put(11, 8, kGreyOnBlack, Times(62, kDark));
  const int half = static_cast<int>(title.size()) / 2;
  const bool roundUp = title.size() % 2 == 1 && half % 2 == 1;  // an exact half goes to the even neighbour
  picture.Put(40 - (half + (roundUp ? 1 : 0)), 6, kWhiteOnGreen, title);
  return picture;
}

inline const std::string kSampleTitle = "Example Product 2.0";
inline const std::string kPrompt = "Please enter directory to install the files :";

// The input box over the title screen, the field holding text (CP437).
inline DosPicture InputBox(const std::string& text, int columns = 80, int rows = 25,
                           const std::string& title = kSampleTitle) {
  DosPicture picture = TitleScreen(title, columns, rows);
  picture.Put(13, 13, kWhiteOnGreen, FrameTop(54));
  for (int row = 14; row <= 16; ++row) picture.Put(13, row, kWhiteOnGreen, FrameSide(54));
  picture.Put(13, 17, kWhiteOnGreen, FrameBottom(54));
  picture.Put(18, 14, kWhiteOnGreen, kPrompt);
  for (int row = 14; row <= 17; ++row) picture.Put(69, row, kGreyOnGreen, std::string(1, kFull));
  picture.Put(14, 18, kGreyOnGreen, Times(56, kFull));
  picture.Put(15, 16, kBlue, Times(52, ' '));
  picture.Put(15, 16, kWhiteOnBlack, text);
  picture.SetCursor(15 + static_cast<int>(text.size()), 16);
  return picture;
}

inline void MessageBox(DosPicture& picture, const std::string& text, int column) {
  picture.Put(13, 13, kWhiteOnGreen, FrameTop(54));
  picture.Put(13, 14, kWhiteOnGreen, FrameSide(54));
  picture.Put(13, 15, kWhiteOnGreen, FrameBottom(54));
  picture.Put(column, 14, kWhiteOnGreen, text);
  picture.Put(69, 14, kGreyOnBlack, std::string(1, kDark));
  picture.Put(69, 15, kGreyOnBlack, std::string(1, kDark));
  picture.Put(14, 16, kGreyOnBlack, Times(56, kDark));
}

// The finished installation: the lower screen repainted, the transfer box,
// the full bar, and the completion box over the transfer box.
inline DosPicture Finished(int columns = 80, int rows = 25) {
  DosPicture picture = TitleScreen(kSampleTitle, columns, rows);
  MessageBox(picture, "Transferring Files to Harddisk...", 24);
  picture.Put(15, 17, kWhiteOnGreen, FrameTop(51));
  picture.Put(15, 18, kWhiteOnGreen, "\xBA" + Times(50, kLight) + " \xBA");
  picture.Put(15, 19, kWhiteOnGreen, FrameBottom(51));
  picture.Put(68, 18, kGreyOnBlack, std::string(1, kDark));
  picture.Put(68, 19, kGreyOnBlack, std::string(1, kDark));
  picture.Put(16, 20, kGreyOnBlack, Times(53, kDark));
  picture.Put(16, 18, kBlue, Times(50, kDark));
  MessageBox(picture, "Installation complete !", 28);
  return picture;
}

// The title screen without a script, and its one box.
inline DosPicture LogFileNotFound(int columns = 80, int rows = 25) {
  DosPicture picture = TitleScreen("", columns, rows);
  MessageBox(picture, "Log-file not found !", 30);
  return picture;
}

// Only the cells of a picture that fit on a smaller screen.
inline DosPicture Clipped(const DosPicture& picture, int columns, int rows) {
  DosPicture clipped(columns, rows);
  for (int row = 1; row <= rows && row <= picture.Rows(); ++row)
    for (int column = 1; column <= columns && column <= picture.Columns(); ++column)
      clipped.At(column, row) = picture.At(column, row);
  return clipped;
}

// What a terminal shows once lines have scrolled the picture up: its rows
// from lines + 1 on at the top, clipped to the terminal.
inline DosPicture Scrolled(const DosPicture& picture, int lines, int columns, int rows) {
  DosPicture shown(columns, rows);
  for (int row = 1; row <= rows && row + lines <= picture.Rows(); ++row)
    for (int column = 1; column <= columns && column <= picture.Columns(); ++column)
      shown.At(column, row) = picture.At(column, row + lines);
  return shown;
}

// The size needed, as the notice on a terminal too small says it.
inline std::string SizeNotice(int columns, int rows) {
  return "Needs 80 x 25, this terminal is " + std::to_string(columns) + " x " + std::to_string(rows);
}

}  // namespace e2e
