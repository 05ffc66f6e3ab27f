/*
 * Multiplies or divides a long double by a power of ten put together from at most three table
 * entries.
 */
#include "console/decimal_scaling.h"

#include <cassert>

#include "console/pow10_tables.h"

namespace mixcalc::console {

long double scale_by_power_of_ten(long double value, std::int32_t scale) {
  assert(scale > -kScaleLimit && scale < kScaleLimit);
  const bool divide = scale < 0;
  const std::int32_t magnitude = divide ? -scale : scale;
  const auto apply = [&value, divide](const ExtendedBits& bits) {
    const long double entry = to_long_double(bits);
    value = divide ? value / entry : value * entry;
  };
  // A scale of -1000 splits into 8 + 32 * 15 + 512 * 1, so the value is divided by 10^8, 10^480
  // and 10^512 in turn.
  apply(kPow10TableA[magnitude % 32]);
  if (const std::int32_t b = (magnitude / 32) % 16; b != 0) apply(kPow10TableB[b]);
  if (const std::int32_t c = magnitude / 512; c != 0) apply(kPow10TableC[c]);
  return value;
}

}  // namespace mixcalc::console
