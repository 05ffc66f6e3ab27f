// The fault code of an arithmetic signal (SIGFPE) on a POSIX system, from its si_code. Pure and
// safe in a signal handler, so the platform layer and anything that catches the signal itself
// (the dialogue's fuzz target) map it the same way.
//
//   FPE_FLTINV, float register stack fault -> float stack check     (EInvalidOp)
//   FPE_FLTINV                            -> invalid operation      (EInvalidOp)
//   FPE_FLTDIV                            -> float divide by zero   (EZeroDivide)
//   FPE_FLTOVF                            -> float overflow         (EOverflow)
//   FPE_FLTUND                            -> float underflow        (EUnderflow)
//   FPE_FLTRES                            -> inexact result         (EInvalidOp)
//   FPE_FLTSUB                            -> array bounds exceeded  (ERangeError)
//   FPE_INTDIV                            -> integer divide by zero (EDivByZero)
//   FPE_INTOVF and any other              -> integer overflow       (EIntOverflow)
#ifndef MIXCALC_PLATFORM_ARITHMETIC_SIGNAL_H_
#define MIXCALC_PLATFORM_ARITHMETIC_SIGNAL_H_

#include <signal.h>

#include <cstdint>

#include "platform/fault_codes.h"

namespace mixcalc::platform {

// `stack_fault`: the processor reports a fault of its floating-point register stack (the x87
// status word's stack fault bit), which makes an invalid operation a stack check. Example:
// (FPE_FLTDIV, false) gives kFaultFloatDivideByZero.
constexpr std::uint32_t fault_code_of_arithmetic_signal(int si_code, bool stack_fault) {
  switch (si_code) {
    case FPE_FLTINV:
      return stack_fault ? kFaultFloatStackCheck : kFaultFloatInvalidOperation;
    case FPE_FLTDIV:
      return kFaultFloatDivideByZero;
    case FPE_FLTOVF:
      return kFaultFloatOverflow;
    case FPE_FLTUND:
      return kFaultFloatUnderflow;
    case FPE_FLTRES:
      return kFaultFloatInexactResult;
    case FPE_FLTSUB:
      return kFaultArrayBoundsExceeded;
    case FPE_INTDIV:
      return kFaultIntegerDivideByZero;
    default:
      return kFaultIntegerOverflow;
  }
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_ARITHMETIC_SIGNAL_H_
