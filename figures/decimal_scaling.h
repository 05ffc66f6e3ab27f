// Scaling by a power of ten in the x87 extended format, one rounded operation per table entry.
#ifndef MIXCALC_FIGURES_DECIMAL_SCALING_H_
#define MIXCALC_FIGURES_DECIMAL_SCALING_H_

#include <cstdint>

#include "arithmetic/extended.h"

namespace mixcalc::figures {

// Scales beyond this magnitude are not scaled but decided: infinity above, zero below.
inline constexpr std::int32_t kScaleLimit = 5120;

// `value` times 10^scale for -5120 < scale < 5120: multiplied (or, for a negative scale, divided)
// by the entries 10^(|scale| mod 32), 10^(32 * ((|scale| div 32) mod 16)) and
// 10^(512 * (|scale| div 512)) in that order, each step rounded; the second and third steps are
// left out when their entry would be 10^0. Example: scale 545 multiplies by 10^1, 10^32, 10^512.
// Overflow traps under the program's control word; underflow gives a subnormal or zero.
arithmetic::Extended scale_by_power_of_ten(arithmetic::Extended value, std::int32_t scale);

}  // namespace mixcalc::figures

#endif  // MIXCALC_FIGURES_DECIMAL_SCALING_H_
