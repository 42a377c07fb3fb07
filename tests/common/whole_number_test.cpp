/*
 * Checks which texts parse as a 32-bit whole number and which give no value.
 */
#include "common/whole_number.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(WholeNumberText, DecimalAndHexWithTheirLimits) {
  // Leading blanks pass, but a tab or a trailing blank does not. The sign stands before the $, and
  // leading zeros do not count towards the size. Hex may fill all 32 bits, so $FFFFFFFF is -1.
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"123", 123},           {"  123", 123},           {"123 ", std::nullopt},   {"", std::nullopt},
      {"+7", 7},              {"-0", 0},                {"-", std::nullopt},      {"$", std::nullopt},
      {"$FF", 255},           {"$ff", 255},             {"-$10", -16},            {"$FFFFFFFF", -1},
      {"$000000001", 1},      {"$100000000", std::nullopt}, {"2147483647", 2147483647},
      {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1}, {"-2147483649", std::nullopt},
      {"00000000000000042", 42}, {"12a", std::nullopt}, {"\t1", std::nullopt}, {"$-1", std::nullopt},
      {"1 2", std::nullopt},  {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(common::ParseWholeNumberText(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
