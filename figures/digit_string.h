// The decimal digits of a figure's magnitude: reduction to m * 10^k, then a digit string rounded
// to a given number of places. Pure: no I/O, no text layout.
#ifndef MIXCALC_FIGURES_DIGIT_STRING_H_
#define MIXCALC_FIGURES_DIGIT_STRING_H_

#include <cstdint>

#include "arithmetic/extended.h"

namespace mixcalc::figures {

struct ReducedMagnitude {
  std::int32_t k;
  arithmetic::Extended m;  // 1 <= m < 16, or 0
};

// Reduces the finite magnitude y >= 0 to y = m * 10^k. Each round takes the binary exponent e of m
// (2^e <= m < 2^(e+1)), estimates d = floor(e * 19728 / 65536) (19728 / 65536 is log10 2 to about
// 1e-5, exact enough for |e| < 2^15), and scales m by 10^-d, until d is 0.
// With `keep_below_ten`, y < 10 is left as it is (k = 0). Example: 1234.5 gives k = 3, m = 1.2345.
ReducedMagnitude reduce_magnitude(arithmetic::Extended y, bool keep_below_ten);

// The most places a digit string can have: a fixed text's 216 decimals and its integer digits
// after the lead one, 36 of them at most (the lead digit is returned apart).
inline constexpr std::int32_t kMaxPlaces = 252;

// The digits of m (0 <= m < 16) for `places` places (1 to kMaxPlaces): D = m * 10^17 rounded to
// the extended format, then to an integer (ties to even); the lead digit is 1 when D >= 10^18,
// and d1 .. d18 are the rest of D. Places past the 18th are zeros; with fewer places the string is
// rounded half up at the last place, the carry reaching the lead digit. Writes d1 .. d(places) as
// ASCII to `digits` (a buffer of kMaxPlaces, so that a shorter one cannot compile) and returns
// the lead digit, 0 or 1: m < 16 keeps D below 1.6 * 10^18, so after a lead 1 the digit d1 is at
// most 5 and no carry can pass it.
// Example: m = 0.125, 3 places: D = 012500000000000000, digits "013", lead 0.
int make_digit_string(arithmetic::Extended m, std::int32_t places, char (&digits)[kMaxPlaces]);

}  // namespace mixcalc::figures

#endif  // MIXCALC_FIGURES_DIGIT_STRING_H_
