#pragma once
// The rounding rule: a real quotient becomes the nearest whole number, an
// exact half going to the even neighbour. Real arithmetic is done with a
// 64-bit significand, each step rounded to nearest (ties to even), before
// that final rounding. Emulated exactly with integers, so every host gives
// the same results whatever its floating point.

#include <cstdint>

namespace common {

// numerator / denominator, rounded half to even (denominator not 0).
std::int64_t RoundQuotient(std::int64_t numerator, std::int64_t denominator);

// (numerator / denominator) * factor, each step in 64-bit-significand
// arithmetic rounded to nearest, then rounded half to even. Clamped to the
// range of int64. Total 100, done 59, factor 50 gives 29.
std::int64_t RoundScaledQuotient(std::int32_t numerator, std::int32_t denominator, std::int32_t factor);

}  // namespace common
