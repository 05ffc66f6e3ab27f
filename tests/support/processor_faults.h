// Faults that only some processors raise, for the death tests: the function that raises one here,
// or the reason why this processor cannot.
#ifndef MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_
#define MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_

namespace mixcalc::testing {

struct ProcessorFault {
  void (*raise)();          // nullptr where the processor cannot raise it
  const char* unavailable;  // why not, for the skip; nullptr where it can
};

#if defined(__x86_64__) || defined(__i386__)

inline void divide_integer_by_zero() {
  // In assembly: a division in C++ is undefined, and a sanitizer would report it first.
  int dividend = 7;
  const int zero = 0;
  asm volatile("cltd\n\tidivl %1" : "+a"(dividend) : "r"(zero) : "edx", "cc");
}
inline void execute_undefined_instruction() { asm volatile("ud2"); }
inline void execute_privileged_instruction() { asm volatile("hlt"); }

inline constexpr ProcessorFault kIntegerDivideByZero{divide_integer_by_zero, nullptr};
inline constexpr ProcessorFault kUndefinedInstruction{execute_undefined_instruction, nullptr};
inline constexpr ProcessorFault kPrivilegedInstruction{execute_privileged_instruction, nullptr};

#elif defined(__aarch64__)

// UDF #0, the permanently undefined instruction.
inline void execute_undefined_instruction() { asm volatile(".inst 0x00000000"); }

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr, "an integer division by zero does not trap on aarch64: the quotient is 0"};
inline constexpr ProcessorFault kUndefinedInstruction{execute_undefined_instruction, nullptr};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr,
    "aarch64 has no x86 privileged opcodes; a system instruction kept for the kernel is an "
    "undefined one in a program"};

#else
#error "no processor faults for this processor"
#endif

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_
