// The aarch64 Linux signal context: pc and sp by name, and the records of the reserved area, among
// which a real kernel puts the fault syndrome of a memory fault. User-mode emulators leave that
// record out, so the faulting instruction is decoded instead.
#include <cstdint>
#include <cstring>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.sp);
}

// Every memory fault here carries the address it could not access.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const mcontext_t& machine = context.uc_mcontext;
  std::uint64_t syndrome;
  std::uintptr_t access;
  if (aarch64::find_fault_syndrome(machine.__reserved, sizeof machine.__reserved, &syndrome) &&
      aarch64::access_from_syndrome(syndrome, &access)) {
    return access;
  }
  // The instruction itself could not be fetched: reading it again would fault inside the handler.
  const std::uintptr_t pc = program_counter(info, context);
  if (reinterpret_cast<std::uintptr_t>(info.si_addr) == pc) return kAccessExecute;
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(pc), sizeof instruction);
  return aarch64::access_from_instruction(instruction);
}

// Instructions kept for the kernel come as SIGILL here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
