// The arithmetic unit of figures (arithmetic/arithmetic_unit.h gives its contract): the processor's
// x87 unit under the control word 0x1332, or a software unit that gives the same bits for every
// processor without one (chosen on x86 with MIXCALC_SOFT_FLOAT). Each unit's header asserts that
// its Extended satisfies ArithmeticUnit. The software unit raises a fault through
// platform::raise_fault, the x87 as the processor's trap.
#ifndef MIXCALC_ARITHMETIC_EXTENDED_H_
#define MIXCALC_ARITHMETIC_EXTENDED_H_

#include "arithmetic/extended_bits.h"

// The one place that picks the unit. MIXCALC_SOFT_FLOAT comes from arithmetic/CMakeLists.txt,
// which sets it on every processor without the x87.
#if MIXCALC_SOFT_FLOAT
#include "arithmetic/extended_soft.h"
#else
#include "arithmetic/extended_x87.h"
#endif

#endif  // MIXCALC_ARITHMETIC_EXTENDED_H_
