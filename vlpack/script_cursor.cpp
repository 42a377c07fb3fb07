/*
 * Steps through a copy of the script with a byte position and a line number. Each Pass method
 * mirrors one kind of installer read and starts where the last one ended, so the calls must follow
 * the order of those reads.
 */
#include "vlpack/script_cursor.h"

#include <cstdint>

#include "vlpack/name_limits.h"

namespace vlpack {

int FirstLoneLineFeed(std::string_view bytes) {
  int line = 1;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r') ++line;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return line;
  }
  return 0;
}

void ScriptCursor::Advance() {
  if (bytes_[position_] == '\r') ++line_;
  ++position_;
}

std::size_t ScriptCursor::PassLine() {
  const std::size_t start = position_;
  while (!Ended() && bytes_[position_] != '\r') ++position_;
  const std::size_t length = position_ - start;
  if (!Ended()) {
    Advance();
    if (!Ended() && bytes_[position_] == '\n') ++position_;
  }
  return length;
}

int ScriptCursor::PassToMarker(std::string_view marker) {
  while (!Ended()) {
    const int line = line_;
    const std::size_t start = position_;
    const std::size_t length = PassLine();
    // A marker that begins or runs past the kept length is not found.
    const std::string_view kept = std::string_view(bytes_).substr(start, length < kLineCapacity ? length : kLineCapacity);
    if (kept.find(marker) != std::string_view::npos) return line;
  }
  return line_;
}

int ScriptCursor::PassNumber(bool refused) {
  while (!Ended() && static_cast<std::uint8_t>(bytes_[position_]) <= 32) Advance();
  const int tokenLine = line_;
  for (int taken = 0; taken < 32 && !Ended() && static_cast<std::uint8_t>(bytes_[position_]) > 32; ++taken)
    ++position_;
  // After a refused number the position stays right behind the token, so the next read starts on
  // the same line.
  if (!refused) PassLine();
  return tokenLine;
}

}  // namespace vlpack
