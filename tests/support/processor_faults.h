// Faults that only some processors raise, for the death tests: the function that raises one here,
// or the reason why this processor cannot.
#ifndef MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_
#define MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_

#include <cstdint>

// In assembly (processor_faults.cc), so that a test knows the faulting instruction's address.
extern "C" {
// Reads the int at `address` with the one load at mixcalc_read_int_load.
int mixcalc_read_int(const volatile int* address);
extern const char mixcalc_read_int_load[];
// Runs the undefined instruction at mixcalc_undefined_place.
void mixcalc_run_undefined();
extern const char mixcalc_undefined_place[];
}

namespace mixcalc::testing {

struct ProcessorFault {
  void (*raise)();          // nullptr where the processor cannot raise it
  const char* unavailable;  // why not, for the skip; nullptr where it can
};

inline constexpr ProcessorFault kUndefinedInstruction{mixcalc_run_undefined, nullptr};

// s390x names only the page of a bad access (platform/signal_context_s390x.cc), and the report
// shows that page's address; every other processor names the byte.
#if defined(__s390x__)
inline constexpr std::uintptr_t kFaultAddressGranule = 4096;
#else
inline constexpr std::uintptr_t kFaultAddressGranule = 1;
#endif

#if defined(__x86_64__) || defined(__i386__)

inline void divide_integer_by_zero() {
  // In assembly: a division in C++ is undefined, and a sanitizer would report it first.
  int dividend = 7;
  const int zero = 0;
  asm volatile("cltd\n\tidivl %1" : "+a"(dividend) : "r"(zero) : "edx", "cc");
}
inline void execute_privileged_instruction() { asm volatile("hlt"); }

inline constexpr ProcessorFault kIntegerDivideByZero{divide_integer_by_zero, nullptr};
inline constexpr ProcessorFault kPrivilegedInstruction{execute_privileged_instruction, nullptr};

#elif defined(__aarch64__)

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr, "an integer division by zero does not trap on aarch64: the quotient is 0"};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr,
    "aarch64 has no x86 privileged opcodes; a system instruction kept for the kernel is an "
    "undefined one in a program"};

#elif defined(__arm__)

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr,
    "an integer division by zero does not trap on ARM: the quotient is 0, or the library's "
    "division raises SIGFPE itself, which is no fault of the processor"};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr, "ARM has no x86 privileged opcodes; a system instruction is an undefined one here"};

#elif defined(__mips__)

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr,
    "an integer division by zero does not trap on MIPS: the compiler's check breaks with code 7, "
    "which the kernel gives as SIGFPE and qemu-user as SIGTRAP"};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr, "MIPS gives a coprocessor 0 instruction in a program as an unusable coprocessor"};

#elif defined(__powerpc64__)

// mfmsr reads the machine state, which only the kernel may: SIGILL with ILL_PRVOPC.
inline void execute_privileged_instruction() { asm volatile("mfmsr 3" ::: "r3"); }

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr, "an integer division by zero does not trap on POWER: the quotient is undefined"};
inline constexpr ProcessorFault kPrivilegedInstruction{execute_privileged_instruction, nullptr};

#elif defined(__s390x__)

inline void divide_integer_by_zero() {
  // DSGR divides the pair r0:r1 by its operand: a fixed-point divide exception.
  asm volatile("lghi %%r0, 0\n\tlghi %%r1, 7\n\tlghi %%r2, 0\n\tdsgr %%r0, %%r2" ::
                   : "r0", "r1", "r2", "cc");
}

inline constexpr ProcessorFault kIntegerDivideByZero{divide_integer_by_zero, nullptr};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr,
    "qemu-user gives a privileged operation on s390x as an illegal one (ILL_ILLOPC), where the "
    "kernel gives ILL_PRVOPC"};

#elif defined(__riscv)

inline constexpr ProcessorFault kIntegerDivideByZero{
    nullptr, "an integer division by zero does not trap on RISC-V: the quotient is all ones"};
inline constexpr ProcessorFault kPrivilegedInstruction{
    nullptr, "RISC-V gives a machine-mode instruction in a program as an illegal one"};

#else
#error "no processor faults for this processor"
#endif

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_PROCESSOR_FAULTS_H_
