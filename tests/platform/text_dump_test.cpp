#include "platform/text_dump.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDump, TwentyFiveLinesOfGlyphsWithoutTrailingBlanks) {
  platform::VideoMemory video;
  const std::uint8_t row0[] = {'A', 1, 0, 177, 201, ' ', ' '};
  for (int i = 0; i < 7; ++i) video.At(i, 0).character = row0[i];
  video.At(79, 24).character = 219;
  video.At(0, 3).character = 0;  // byte 0 alone is a blank line
  video.At(2, 5).character = 255;  // the no-break space is no blank

  std::string want = "A\u263A \u2592\u2554\n";
  for (int row = 1; row < 24; ++row) want += row == 5 ? "  \u00A0\n" : "\n";
  want += std::string(79, ' ') + "\u2588\n";
  EXPECT_EQ(platform::TextDump(video), want);
}

}  // namespace
