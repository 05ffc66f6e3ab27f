/*
 * Turns a magnitude into decimal digits in two steps. reduce_magnitude takes powers of ten out of
 * the value and counts them in k, and make_digit_string scales the remaining m to an integer of 18
 * digits and rounds it to the places asked for. The digits start with the units digit of m; a ten
 * above it is returned as the lead.
 */
#include "console/digit_string.h"

#include <cassert>

#include "console/decimal_scaling.h"
#include "console/pow10_tables.h"

namespace mixcalc::console {
namespace {

constexpr std::int32_t kRawDigits = 18;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000;
constexpr std::int32_t kExponentBias = 16383;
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

std::int32_t binary_exponent(long double m) {
  return static_cast<std::int32_t>(to_bits(m).sign_exponent & 0x7FFF) - kExponentBias;
}

// Rounds to an integer by the unit's rounding, to nearest with ties to even.
long double round_to_integer(long double value) {
  asm("frndint" : "+t"(value));
  return value;
}

}  // namespace

ReducedMagnitude reduce_magnitude(long double y, bool keep_below_ten) {
  ReducedMagnitude reduced{0, y};
  if (keep_below_ten && y < 10) return reduced;
  // Keeps m * 10^k equal to y, apart from rounding, until m lies in [1, 16): 1000 has binary
  // exponent 9, which gives d = 2, then m = 10 and k = 2, where exponent 3 gives d = 0. Zero is
  // kept out because its exponent field would yield a meaningless estimate.
  while (reduced.m != 0) {
    // An arithmetic shift rounds toward minus infinity, as the estimate needs for negative e.
    const std::int32_t d = (binary_exponent(reduced.m) * 19728) >> 16;
    if (d == 0) break;
    reduced.k += d;
    reduced.m = scale_by_power_of_ten(reduced.m, -d);
  }
  return reduced;
}

int make_digit_string(long double m, std::int32_t places, char* digits) {
  assert(places >= 1 && places <= kMaxPlaces);
  const long double scaled = m * to_long_double(kPow10TableA[17]);
  auto d = static_cast<std::uint64_t>(round_to_integer(scaled));
  int lead = 0;
  // An m of 10 or more, which the reduction can leave, has a 19th digit; it moves to the lead so
  // that the rest fits 18 places.
  if (d >= kTenTo18) {
    lead = 1;
    d -= kTenTo18;
  }
  // Only the digits that are shown or decide the rounding are written out.
  const std::int32_t wanted = places < kRawDigits ? places + 1 : kRawDigits;
  d /= kPowersOfTen[kRawDigits - wanted];
  char raw[kRawDigits] = {};
  for (std::int32_t i = wanted - 1; i >= 0; --i) {
    raw[i] = static_cast<char>('0' + d % 10);
    d /= 10;
  }
  if (places >= kRawDigits) {
    // The scaled integer is already rounded at its 18th digit, so further places are filled with
    // zeros and no rounding follows.
    for (std::int32_t i = 0; i < places; ++i) digits[i] = i < kRawDigits ? raw[i] : '0';
    return lead;
  }
  for (std::int32_t i = 0; i < places; ++i) digits[i] = raw[i];
  // Halves go up: m = 2.5 at one place leaves the raw digits 25 and gives 3.
  if (raw[places] >= '5') {
    std::int32_t i = places - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // The digits were all nines and are now zeros: m = 9.96 at two places becomes 00 with lead
      // 1.
      ++lead;
    }
  }
  return lead;
}

}  // namespace mixcalc::console
