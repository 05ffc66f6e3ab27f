// The x87 unit's own instructions, for the arithmetic unit of figures (arithmetic/extended_x87.h)
// and for tests that watch the unit. Shared by every operating system build on x86, since the unit
// is the processor's, not the system's.
#ifndef MIXCALC_ARITHMETIC_X87_H_
#define MIXCALC_ARITHMETIC_X87_H_

#include <cfloat>
#include <cstdint>

#include "arithmetic/float_exceptions.h"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");

namespace mixcalc::arithmetic {

// Invalid operation, division by zero and overflow trap; denormal, underflow and inexact do not;
// 64-bit significand; round to nearest, ties to even.
inline constexpr std::uint16_t kControlWord = 0x1332;
static_assert((kControlWord & kAllFlags) == (kAllFlags & ~kTrappingFlags),
              "the control word must leave exactly the trapping flags unmasked");

// Clears the exception flags and the register stack, then loads `control_word`. The whole stack
// is named as clobbered, so that the compiler keeps no value there across it (a 32-bit build
// would otherwise load an argument before the reset and store it from an emptied register).
inline void reset_x87(std::uint16_t control_word) {
  asm volatile("fninit\n\tfldcw %0"
               :
               : "m"(control_word)
               : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

inline std::uint16_t read_x87_control_word() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline std::uint16_t read_x87_status_word() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

// Rounds `value` to a double in the x87 unit and waits for the store to finish: a store that
// overflows traps at the wait, before the double is handed back, so a faulting result is never
// kept. The compiler would emit no wait of its own, and a trap pending with no x87 instruction
// after it would be lost.
[[gnu::always_inline]] inline double x87_store_double(long double value) {
  double stored;
  asm volatile("fstpl %0\n\tfwait" : "=m"(stored) : "t"(value) : "st");
  return stored;
}

// Rounds to an integer by the unit's rounding, to nearest with ties to even. A signalling NaN is
// invalid, and the wait raises that here, as every operation of the unit does.
[[gnu::always_inline]] inline long double x87_round_to_integer(long double value) {
  asm volatile("frndint\n\tfwait" : "+t"(value));
  return value;
}

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_X87_H_
