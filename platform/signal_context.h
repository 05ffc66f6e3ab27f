// What a fault signal's context tells that depends on the processor. Internal to the POSIX
// platform layer: one implementation file per processor (signal_context_<processor>.cc), and
// CMake picks the one for the target. Every function here is async-signal-safe; none of them reads
// memory that the fault itself made unreadable.
#ifndef MIXCALC_PLATFORM_SIGNAL_CONTEXT_H_
#define MIXCALC_PLATFORM_SIGNAL_CONTEXT_H_

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

namespace mixcalc::platform::signal_context {

// The address of the instruction that faulted. A processor whose context holds the next one after
// some traps (s390x after an illegal or dividing instruction) takes it from the signal instead.
std::uintptr_t program_counter(const siginfo_t& info, const ucontext_t& context);

// The stack pointer at the fault: a SIGSEGV close to it is a stack overflow.
std::uintptr_t stack_pointer(const ucontext_t& context);

// The rest apply to a SIGSEGV only.

// False when the processor did not say which address it could not access (si_addr means
// nothing then), as for an x86-64 general-protection fault.
bool has_fault_address(const siginfo_t& info);

// How the faulting instruction accessed memory: kAccessRead, kAccessWrite or kAccessExecute.
std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context);

// True when the fault came from an instruction that only the kernel may run.
bool is_privileged_instruction(const siginfo_t& info, const ucontext_t& context);

// For a SIGFPE with FPE_FLTINV: true when the invalid operation was the overflow or underflow of a
// floating-point register stack rather than an invalid operand.
bool is_float_stack_fault(const ucontext_t& context);

}  // namespace mixcalc::platform::signal_context

#endif  // MIXCALC_PLATFORM_SIGNAL_CONTEXT_H_
