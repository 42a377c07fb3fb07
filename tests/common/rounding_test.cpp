/*
 * Checks quotient rounding against fixed tables, then against the host's own floating point. Both
 * tables mix halves, which go to the even neighbour, with inputs at the ends of the integer range.
 * The last test recomputes the scaled quotient in long double for random operands.
 */
#include "common/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

TEST(Rounding, QuotientHalvesGoToEven) {
  // The sign does not change the rule: 5/2 is 2.5 and gives 2, -3/2 is -1.5 and gives -2. The
  // lowest value over -1 is one more than an int64 holds, so the highest is expected.
  struct Case {
    std::int64_t numerator, denominator, expected;
  } cases[] = {
      {1, 2, 0},   {5, 2, 2},     {33, 2, 16},  {21, 2, 10}, {23, 2, 12}, {45, 2, 22}, {3, 2, 2},
      {-5, 2, -2}, {-3, 2, -2},   {5, -2, -2},  {7, 3, 2},   {8, 3, 3},   {0, 7, 0},   {20, 2, 10},
      {std::numeric_limits<std::int64_t>::min(), -1, std::numeric_limits<std::int64_t>::max()},
      {std::numeric_limits<std::int64_t>::max(), 1, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::RoundQuotient(c.numerator, c.denominator), c.expected) << c.numerator << "/" << c.denominator;
}

// done / total × 50, as the progress bar asks; the halves that the 64-bit
// significand leaves just below or at the half decide the cell counts.
TEST(Rounding, ScaledQuotientInSixtyFourBitArithmetic) {
  struct Case {
    std::int32_t done, total;
    std::int64_t expected;
  } cases[] = {
      {59, 100, 29},  // just below 29.5 in 64-bit arithmetic; the exact value would give 30
      {1, 4, 12},       {3, 4, 38},        {3, 100, 2},           {1, 100, 0},
      {1, 10, 5},       {1, 1000000, 0},   {2000, 1000, 100},     {2000000000, 1, 100000000000},
      {1, -10, -5},     {-10, -10, 50},    {30000, 90000, 17},    {60000, 90000, 33},
      {std::numeric_limits<std::int32_t>::min(), -1, 107374182400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::RoundScaledQuotient(c.done, c.total, 50), c.expected) << c.done << "/" << c.total;
  EXPECT_EQ(common::RoundScaledQuotient(7, 3, std::numeric_limits<std::int32_t>::min()), -5010795179);
  // A zero total gives 0.
  EXPECT_EQ(common::RoundScaledQuotient(5, 0, 50), 0);
}

// Where the host's long double is the 64-bit-significand format, the
// emulation must agree with it on every input.
TEST(Rounding, AgreesWithHardwareExtendedPrecision) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "no 64-bit-significand long double here";
  std::mt19937 random(1996);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  std::uniform_int_distribution<std::int32_t> small(-1000, 1000);
  for (int i = 0; i < 100000; ++i) {
    const bool tiny = i % 2 == 0;
    const std::int32_t a = tiny ? small(random) : any(random);
    std::int32_t b = tiny ? small(random) : any(random);
    // Dividing by zero would give an infinity or a NaN, whose conversion to int64 is undefined.
    if (b == 0) b = 1;
    const std::int32_t f = i % 3 == 0 ? 50 : (tiny ? small(random) : any(random));
    // The quotient is rounded to 64 bits before the multiplication, and that first rounding can
    // decide a half.
    const long double q = static_cast<long double>(a) / static_cast<long double>(b);
    const long double product = q * static_cast<long double>(f);
    // nearbyint takes ties to even in the default rounding mode. The product stays within 2^62, so
    // the cast fits.
    const auto expected = static_cast<std::int64_t>(std::nearbyint(product));
    ASSERT_EQ(common::RoundScaledQuotient(a, b, f), expected) << a << "/" << b << "*" << f;
  }
}

}  // namespace
