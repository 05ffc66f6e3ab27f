// The arithmetic unit's exception flags, at their places in the x87 status word (the control word
// masks the same bits), the three that fault under the program's control word, and the fault that
// a set of flags raises. One definition for both units and for the tests that watch them.
#ifndef MIXCALC_ARITHMETIC_FLOAT_EXCEPTIONS_H_
#define MIXCALC_ARITHMETIC_FLOAT_EXCEPTIONS_H_

#include <cstdint>

#include "platform/fault_codes.h"

namespace mixcalc::arithmetic {

inline constexpr std::uint8_t kFlagInvalid = 0x01;
inline constexpr std::uint8_t kFlagDenormal = 0x02;
inline constexpr std::uint8_t kFlagZeroDivide = 0x04;
inline constexpr std::uint8_t kFlagOverflow = 0x08;
inline constexpr std::uint8_t kFlagUnderflow = 0x10;
inline constexpr std::uint8_t kFlagInexact = 0x20;
inline constexpr std::uint8_t kAllFlags = 0x3F;

// Invalid operation, division by zero and overflow fault; denormal operands, underflow and inexact
// results do not.
inline constexpr std::uint8_t kTrappingFlags = kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

// The fault that `flags` raise: the first of invalid operation, division by zero and overflow, or
// 0 when none of them is set. Example: kFlagOverflow | kFlagInexact gives
// platform::kFaultFloatOverflow.
constexpr std::uint32_t float_fault_code(std::uint8_t flags) {
  if ((flags & kFlagInvalid) != 0) return platform::kFaultFloatInvalidOperation;
  if ((flags & kFlagZeroDivide) != 0) return platform::kFaultFloatDivideByZero;
  if ((flags & kFlagOverflow) != 0) return platform::kFaultFloatOverflow;
  return 0;
}

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_FLOAT_EXCEPTIONS_H_
