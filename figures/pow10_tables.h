// Powers of ten in the x87 extended format, shared by the figure reader and the figure formatter.
#ifndef MIXCALC_FIGURES_POW10_TABLES_H_
#define MIXCALC_FIGURES_POW10_TABLES_H_

#include "arithmetic/extended_bits.h"

namespace mixcalc::figures {

using arithmetic::ExtendedBits;

inline constexpr int kPow10TableASize = 32;  // 10^k, k = 0 .. 31
inline constexpr int kPow10TableBSize = 16;  // 10^(32k), k = 1 .. 15; entry 0 unused
inline constexpr int kPow10TableCSize = 10;  // 10^(512k), k = 1 .. 9; entry 0 unused

extern const ExtendedBits kPow10TableA[kPow10TableASize];
extern const ExtendedBits kPow10TableB[kPow10TableBSize];
extern const ExtendedBits kPow10TableC[kPow10TableCSize];

}  // namespace mixcalc::figures

#endif  // MIXCALC_FIGURES_POW10_TABLES_H_
