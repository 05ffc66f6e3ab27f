#include "console/decimal_scaling.h"

#include <cassert>

#include "console/pow10_tables.h"

namespace mixcalc::console {

long double scale_by_power_of_ten(long double value, std::int32_t scale) {
  assert(scale > -kScaleLimit && scale < kScaleLimit);
  const bool divide = scale < 0;
  const std::int32_t magnitude = divide ? -scale : scale;
  const long double first = to_long_double(kPow10TableA[magnitude % 32]);
  value = divide ? value / first : value * first;
  if (const std::int32_t b = (magnitude / 32) % 16; b != 0) {
    const long double entry = to_long_double(kPow10TableB[b]);
    value = divide ? value / entry : value * entry;
  }
  if (const std::int32_t c = magnitude / 512; c != 0) {
    const long double entry = to_long_double(kPow10TableC[c]);
    value = divide ? value / entry : value * entry;
  }
  return value;
}

}  // namespace mixcalc::console
