/*
 * Turns a magnitude into decimal digits in two steps. The reduction scales by powers of ten until
 * the value lies below 16 and counts the power removed; the digit maker then takes that reduced
 * value, forms an integer of up to 19 digits and rounds it to the places asked for. Since the
 * reduced value may be 10 or more, and rounding may carry, a possible leading 1 is returned apart
 * from the digits.
 */
#include "figures/digit_string.h"

#include <cassert>

#include "figures/decimal_scaling.h"
#include "figures/pow10_tables.h"

namespace mixcalc::figures {
namespace {

using arithmetic::Extended;

constexpr std::int32_t kRawDigits = 18;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000;
constexpr std::uint64_t kPowersOfTen[kRawDigits] = {1,
                                                    10,
                                                    100,
                                                    1000,
                                                    10000,
                                                    100000,
                                                    1000000,
                                                    10000000,
                                                    100000000,
                                                    1000000000,
                                                    10000000000,
                                                    100000000000,
                                                    1000000000000,
                                                    10000000000000,
                                                    100000000000000,
                                                    1000000000000000,
                                                    10000000000000000,
                                                    100000000000000000};

constexpr Extended kTen = Extended::from_uint64(10);

std::int32_t binary_exponent(Extended m) {
  return static_cast<std::int32_t>(m.bits().sign_exponent & arithmetic::kExtendedExponentMask) -
         arithmetic::kExtendedExponentBias;
}

}  // namespace

ReducedMagnitude reduce_magnitude(Extended y, bool keep_below_ten) {
  ReducedMagnitude reduced{0, y};
  // A fixed text writes k + 1 integer digits, so 0.05 must stay at k = 0 instead of becoming 5 *
  // 10^-2.
  if (keep_below_ten && y < kTen) return reduced;
  // Zero must leave here: its exponent field reads as -16383, so d would never become 0 and the
  // loop would not end.
  while (reduced.m != Extended()) {
    // An arithmetic shift rounds toward minus infinity, as the estimate needs for negative e.
    const std::int32_t d = (binary_exponent(reduced.m) * 19728) >> 16;
    // Exponents 0 to 3 give d = 0, so 12 stays as it is with k = 0. For 0.5, e = -1 gives d = -1,
    // and the next round sees 5 with k = -1.
    if (d == 0) break;
    reduced.k += d;
    reduced.m = scale_by_power_of_ten(reduced.m, -d);
  }
  return reduced;
}

int make_digit_string(Extended m, std::int32_t places, char (&digits)[kMaxPlaces]) {
  assert(places >= 1 && places <= kMaxPlaces);
  const Extended scaled = m * Extended::from_bits(kPow10TableA[17]);
  auto d = arithmetic::to_uint64(arithmetic::round_to_integer(scaled));
  int lead = 0;
  if (d >= kTenTo18) {
    lead = 1;
    d -= kTenTo18;
  }
  // Only the digits that are shown or decide the rounding are written out.
  const std::int32_t wanted = places < kRawDigits ? places + 1 : kRawDigits;
  // Keeps one digit beyond the places. For m = 9.996 and 3 places, D is 999600000000000000 and the
  // division by 10^14 leaves 9996.
  d /= kPowersOfTen[kRawDigits - wanted];
  char raw[kRawDigits] = {};
  for (std::int32_t i = wanted - 1; i >= 0; --i) {
    raw[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
  // No rounding is due here, as the rounding to an integer has already settled the 18th digit.
  if (places >= kRawDigits) {
    for (std::int32_t i = 0; i < places; ++i) digits[i] = i < kRawDigits ? raw[i] : '0';
    return lead;
  }
  for (std::int32_t i = 0; i < places; ++i) digits[i] = raw[i];
  // With 9996 the deciding digit is 6: the carry turns 999 into 000, runs off the front and makes
  // the lead digit 1, which reads as 10.00.
  if (raw[places] >= '5') {
    std::int32_t i = places - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      assert(lead == 0);
      lead = 1;
    }
  }
  return lead;
}

}  // namespace mixcalc::figures
