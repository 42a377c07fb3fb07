/*
 * Pins down how the short text type cuts, indexes, slices, searches and compares. Positions count
 * from 1, which leaves 0 free to mean "not found". Input that is too long or out of range is cut
 * or answered with an empty result.
 */
#include "common/short_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortText, KeepsAtMost255Bytes) {
  const std::string long_text(300, 'x');
  EXPECT_EQ(common::ShortText(long_text).Length(), 255u);
  // Of the 300 bytes joined, 200 a's and the first 55 b's remain, so position 200 is the last 'a'.
  common::ShortText joined = common::ShortText(std::string(200, 'a')) + common::ShortText(std::string(100, 'b'));
  EXPECT_EQ(joined.Length(), 255u);
  EXPECT_EQ(joined.Last(), 'b');
  EXPECT_EQ(joined.At(200), 'a');
  EXPECT_EQ(common::ShortText::Repeat('z', 1000).Length(), 255u);
}

// A position outside the text gives 0, never a byte beside its storage:
// the text lies between two guards here, which an unchecked read would see.
TEST(ShortText, APositionOutsideTheTextGivesZero) {
  struct Guarded {
    char before = 'g';
    common::ShortText text;
    char after = 'h';
  } guarded;
  EXPECT_EQ(guarded.text.Last(), 0);
  EXPECT_EQ(guarded.text.At(0), 0);
  EXPECT_EQ(guarded.text.At(1), 0);
  guarded.text = "abc";
  // With three bytes stored, 4 is the first position past the end; 256 would become 0 if narrowed
  // to a byte.
  for (const std::size_t outside : {std::size_t{0}, std::size_t{4}, std::size_t{255}, std::size_t{256}})
    EXPECT_EQ(guarded.text.At(outside), 0) << outside;
  EXPECT_EQ(guarded.text.At(1), 'a');
  EXPECT_EQ(guarded.text.Last(), 'c');
  EXPECT_EQ(guarded.before + std::string(1, guarded.after), "gh");
}

TEST(ShortText, PartFollowsTheBoundsRules) {
  const common::ShortText text = "abcdef";
  // A position below 1 counts as 1 and leaves the count whole: (-5, 2) still gives two bytes. A
  // count past the end stops there.
  struct Case {
    long position, count;
    const char* expected;
  } cases[] = {
      {2, 3, "bcd"}, {0, 2, "ab"}, {-5, 2, "ab"}, {6, 1, "f"}, {7, 1, ""}, {300, 1, ""},
      {3, -1, ""},   {3, 0, ""},   {4, 100, "def"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text.Part(c.position, c.count).Str(), c.expected) << c.position << "," << c.count;
  EXPECT_EQ(text.From(3).Str(), "cdef");
  EXPECT_EQ(text.Cut(2).Str(), "ab");
}

TEST(ShortText, FindGivesFirstPositionOrZero) {
  const common::ShortText text = "a=b=c";
  EXPECT_EQ(text.Find('='), 2u);
  EXPECT_EQ(text.Find("b=c"), 3u);
  EXPECT_EQ(text.Find("x"), 0u);
  EXPECT_EQ(text.Find(""), 0u);
  EXPECT_EQ(common::ShortText().Find("a"), 0u);
  // The text sought is one byte longer than the text searched.
  EXPECT_EQ(text.Find("a=b=c="), 0u);
}

TEST(ShortText, ComparesBytesThenLength) {
  EXPECT_EQ(common::ShortText("Abc"), "Abc");
  EXPECT_FALSE(common::ShortText("Abc") == "abc");
  EXPECT_FALSE(common::ShortText("abc ") == "abc");
  // The explicit length carries the zero byte in; a plain literal would end at it.
  EXPECT_EQ(common::ShortText(std::string("a\0b", 3)).Length(), 3u);
}

}  // namespace
