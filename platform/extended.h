// The arithmetic unit of figures: a value in the x87 80-bit extended format and exactly the
// operations that reading, computing and formatting figures take, each rounded to a 64-bit
// significand, to nearest with ties to even. Invalid operation, division by zero and overflow
// (also of the store to a double) fault with the Windows floating-point codes; denormal operands,
// underflow and inexact results do not, and a result too small becomes subnormal or zero.
//
// Two units give the same bits: the processor's x87 unit under the control word 0x1332, and a
// software unit for every processor without one (chosen on x86 with MIXCALC_SOFT_FLOAT). Both
// offer:
//   Extended()                       +0
//   Extended::from_bits(bits), .bits()   the value as its sign/exponent word and significand
//   Extended::from_uint64(n)         exact, constexpr
//   Extended::from_double(d)         exact
//   Extended::infinity()             +infinity, constexpr
//   a + b, a - b, a * b, a / b, -a   (negation flips the sign bit and never faults)
//   multiply_then_add(a, b, c)       a * b + c as those two operations, each rounded, a fault
//                                    the first failing one's (the software unit does both at once)
//   a == b, a != b (quiet), a < b (an ordering: a NaN operand is invalid)
//   round_to_integer(a)              to the nearest integer, ties to even
//   to_uint64(a)                     a, an integer from 0 to 2^63 - 1, exactly
//   store_double(a)                  rounded to a double; faults before the double is handed back
//   reset_float_unit()               the unit's state cleared and the control word loaded
// A fault is raised at the failing operation's own statement, through platform::raise_fault for
// the software unit and as the processor's trap for the x87.
#ifndef MIXCALC_PLATFORM_EXTENDED_H_
#define MIXCALC_PLATFORM_EXTENDED_H_

#include "platform/extended_bits.h"

// The one place that picks the unit. MIXCALC_SOFT_FLOAT comes from platform/CMakeLists.txt,
// which sets it on every processor without the x87.
#if MIXCALC_SOFT_FLOAT
#include "platform/extended_soft.h"
#else
#include "platform/extended_x87.h"
#endif

#endif  // MIXCALC_PLATFORM_EXTENDED_H_
