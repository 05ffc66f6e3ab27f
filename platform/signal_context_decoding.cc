// The functions of signal_context.h for every processor but x86, on what each processor's file
// gives (signal_context_decoding.h).
#include "platform/signal_context_decoding.h"

#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {

std::uintptr_t program_counter(const siginfo_t& info, const ucontext_t& context) {
  return saved_registers(info, context).program_counter;
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  // Only a processor that names its faulting instruction in the signal (s390x) reads `info`, and
  // then for the program counter alone.
  const siginfo_t no_signal{};
  return saved_registers(no_signal, context).stack_pointer;
}

// The processor's fault address register (on s390x the page it names) comes with every memory
// fault.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  return instruction_access(info, context, program_counter(info, context));
}

// Instructions kept for the kernel come as SIGILL on these processors, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// None of them has a floating-point register stack.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
