// Helpers for tests of code that computes on the arithmetic unit of figures, in the x87 build and
// in the software build alike.
#ifndef MIXCALC_TESTS_SUPPORT_FLOAT_TEST_SUPPORT_H_
#define MIXCALC_TESTS_SUPPORT_FLOAT_TEST_SUPPORT_H_

#include <cstdint>
#include <string>

#include "arithmetic/extended.h"
#include "arithmetic/float_exceptions.h"
#include "platform/fault_codes.h"
#include "tests/support/extended_hex.h"
#include "tests/support/scripted_platform.h"
#if !MIXCALC_SOFT_FLOAT
#include "tests/support/x87_test_support.h"
#endif

namespace mixcalc::testing {

inline std::string hex(arithmetic::Extended value) { return hex(value.bits()); }

// Runs `operation` and returns the code of the floating-point fault it raised, or 0 when it
// raised none. With the x87 the traps are masked while it runs (so it runs to its end) and the
// flags are read after it; the software unit raises through the scripted platform, whose
// exception ends the operation at its first fault.
template <typename Operation>
std::uint32_t float_fault_of(Operation&& operation) {
#if MIXCALC_SOFT_FLOAT
  try {
    operation();
  } catch (const ScriptedFault& raised) {
    return raised.fault.code;
  }
  return 0;
#else
  const MaskedX87 x87;
  operation();
  return arithmetic::float_fault_code(x87.flags());
#endif
}

// Leaves the unit as a test process starts with it, after a test that loaded the program's
// control word.
inline void restore_float_unit() {
#if !MIXCALC_SOFT_FLOAT
  arithmetic::reset_x87(MaskedX87::kDefaultControlWord);
#endif
}

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_FLOAT_TEST_SUPPORT_H_
