#pragma once
// Follows the installer's reads through the script's bytes to tell which
// line each read stands on. The values themselves come from the installer's
// own reading; this only counts the line ends that each read passes.

#include <cstddef>
#include <string>
#include <string_view>

namespace vlpack {

// The line (counted by CRs, from 1) of the first LF that no CR goes
// before, up to the first byte 26; 0 when there is none. The installer
// takes such an LF as a byte of the line.
int FirstLoneLineFeed(std::string_view bytes);

class ScriptCursor {
 public:
  explicit ScriptCursor(std::string bytes) : bytes_(std::move(bytes)) {}

  // The line the next read starts on, counted from 1.
  int Line() const { return line_; }

  // As a line read: up to the CR, past it and one LF behind it; never past
  // a byte 26. Gives the whole line's length, before the 255-byte cut.
  std::size_t PassLine();
  // As a marker search: lines until one whose kept part holds the marker.
  // Gives the marker's line.
  int PassToMarker(std::string_view marker);
  // As a number read: blanks and line ends, then the token (at most 32
  // bytes), then the rest of its line unless the number was refused.
  // Gives the line the token stands on.
  int PassNumber(bool refused);

 private:
  bool Ended() const { return position_ >= bytes_.size() || bytes_[position_] == '\x1a'; }
  void Advance();

  std::string bytes_;
  std::size_t position_ = 0;
  int line_ = 1;
};

}  // namespace vlpack
