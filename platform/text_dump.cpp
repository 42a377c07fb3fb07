#include "platform/text_dump.h"

#include "platform/cp437.h"

namespace platform {

std::string TextDump(const VideoMemory& video) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    int end = kColumns;
    // Byte 0 shows as a blank, so it is trimmed like one.
    while (end > 0 && (video.At(end - 1, row).character == ' ' || video.At(end - 1, row).character == 0)) --end;
    for (int column = 0; column < end; ++column) {
      const std::uint8_t byte = video.At(column, row).character;
      AppendUtf8(text, byte == 0 ? U' ' : Cp437ToUnicode(byte));
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace platform
