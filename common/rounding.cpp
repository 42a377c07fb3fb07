#include "common/rounding.h"

#include <array>
#include <bit>
#include <cstddef>
#include <limits>

namespace common {

// A real number as the 64-bit-significand arithmetic holds it: magnitude
// significand × 2^-shift, the significand's top bit set unless it is zero.
namespace {

struct Real {
  bool negative = false;
  std::uint64_t significand = 0;
  int shift = 0;
};

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

std::uint64_t Magnitude(std::int64_t value) {
  // Unsigned negation keeps the magnitude of the most negative value.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Rounds to nearest, ties to even, given the bit below the last kept one and
// whether anything below that is set. A carry out of the top renormalises.
void RoundToNearest(Real& real, bool roundBit, bool sticky) {
  if (!roundBit || (!sticky && (real.significand & 1) == 0)) return;
  ++real.significand;
  if (real.significand == 0) {
    real.significand = kTopBit;
    --real.shift;
  }
}

// numerator / denominator, both magnitudes, rounded to 64 significant bits.
// Long division one bit at a time: the remainder stays below the
// denominator (at most 2^63), so doubling it never overflows.
Real Divide(std::uint64_t numerator, std::uint64_t denominator) {
  Real q;
  if (numerator == 0) return q;
  q.significand = numerator / denominator;
  std::uint64_t remainder = numerator % denominator;
  int bits = q.significand == 0 ? 0 : std::bit_width(q.significand);
  auto nextBit = [&] {
    remainder <<= 1;
    const bool bit = remainder >= denominator;
    if (bit) remainder -= denominator;
    return bit;
  };
  while (bits < 64) {
    const bool bit = nextBit();
    ++q.shift;
    if (bits == 0 && !bit) continue;  // leading zeros of a quotient below 1
    q.significand = (q.significand << 1) | (bit ? 1 : 0);
    ++bits;
  }
  const bool roundBit = nextBit();
  RoundToNearest(q, roundBit, remainder != 0);
  return q;
}

// real × factor (a magnitude below 2^32), rounded to 64 significant bits.
void Multiply(Real& real, std::uint64_t factor) {
  if (real.significand == 0 || factor == 0) {
    real.significand = 0;
    return;
  }
  // The 96-bit product as high:low halves, from two 32-bit partial products.
  const std::uint64_t lowPart = (real.significand & 0xFFFFFFFFu) * factor;
  const std::uint64_t highPart = (real.significand >> 32) * factor;
  std::uint64_t low = lowPart + (highPart << 32);
  std::uint64_t high = (highPart >> 32) + (low < lowPart ? 1 : 0);
  if (high == 0) {  // factor 1: nothing to round
    real.significand = low;
    return;
  }
  const int excess = std::bit_width(high);  // bits above the low 64
  const std::uint64_t droppedMask = (std::uint64_t{1} << excess) - 1;
  const std::uint64_t dropped = low & droppedMask;
  real.significand = (high << (64 - excess)) | (low >> excess);
  real.shift -= excess;
  const std::uint64_t half = std::uint64_t{1} << (excess - 1);
  RoundToNearest(real, (dropped & half) != 0, (dropped & (half - 1)) != 0);
}

// The nearest whole number, an exact half to the even neighbour, clamped.
std::int64_t ToWhole(const Real& real) {
  std::uint64_t whole = 0;
  if (real.shift <= 0) {
    // An integer already; a shift left past the top saturates.
    const int left = -real.shift;
    whole = (left >= 64 || (real.significand >> (63 - left)) > 1) ? std::numeric_limits<std::uint64_t>::max()
                                                                  : real.significand << left;
  } else if (real.shift <= 64) {
    const std::uint64_t half = std::uint64_t{1} << (real.shift - 1);
    const std::uint64_t fractionMask = half | (half - 1);
    const std::uint64_t fraction = real.significand & fractionMask;
    whole = real.shift == 64 ? 0 : real.significand >> real.shift;
    if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  }  // a shift above 64 leaves less than a half: 0
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (real.negative) return whole > kMax ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(whole);
  return whole > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(whole);
}

}  // namespace

std::int64_t RoundQuotient(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return 0;
  Real q = Divide(Magnitude(numerator), Magnitude(denominator));
  q.negative = (numerator < 0) != (denominator < 0);
  return ToWhole(q);
}

std::int64_t RoundScaledQuotient(std::int32_t numerator, std::int32_t denominator, std::int32_t factor) {
  if (denominator == 0) return 0;
  // The progress bar asks two questions by turns, again and again: 1 of the
  // total before every file, and the bytes done at each redraw. The last two
  // answers are kept, one pair per thread; a new one replaces the one asked
  // for longer ago.
  struct Last {
    std::int32_t numerator, denominator, factor;
    std::int64_t result;
  };
  thread_local std::array<Last, 2> last{};
  thread_local std::size_t older = 0;
  for (std::size_t i = 0; i < last.size(); ++i) {
    const Last& kept = last[i];
    if (kept.denominator != 0 && kept.numerator == numerator && kept.denominator == denominator && kept.factor == factor) {
      older = 1 - i;  // the other one goes first
      return kept.result;
    }
  }
  Real q = Divide(Magnitude(numerator), Magnitude(denominator));
  Multiply(q, Magnitude(factor));
  q.negative = ((numerator < 0) != (denominator < 0)) != (factor < 0);
  Last& slot = last[older];
  older = 1 - older;
  slot = Last{numerator, denominator, factor, ToWhole(q)};
  return slot.result;
}

}  // namespace common
