#include "figures/decimal_scaling.h"

#include <cassert>

#include "figures/pow10_tables.h"

namespace mixcalc::figures {

using arithmetic::Extended;

// Table B steps through 10^32 .. 10^480 and table C starts at 10^512, so together with table A
// they split any magnitude below 5120 into three indices.
static_assert(kPow10TableBSize * kPow10TableASize == 512);
static_assert(kPow10TableCSize * kPow10TableBSize * kPow10TableASize == kScaleLimit);

Extended scale_by_power_of_ten(Extended value, std::int32_t scale) {
  assert(scale > -kScaleLimit && scale < kScaleLimit);
  const bool divide = scale < 0;
  const std::int32_t magnitude = divide ? -scale : scale;
  const auto apply = [&value, divide](const ExtendedBits& bits) {
    const Extended entry = Extended::from_bits(bits);
    value = divide ? value / entry : value * entry;
  };
  apply(kPow10TableA[magnitude % kPow10TableASize]);
  const std::int32_t b = (magnitude / kPow10TableASize) % kPow10TableBSize;
  if (b != 0) apply(kPow10TableB[b]);
  const std::int32_t c = magnitude / (kPow10TableASize * kPow10TableBSize);
  if (c != 0) apply(kPow10TableC[c]);
  return value;
}

}  // namespace mixcalc::figures
