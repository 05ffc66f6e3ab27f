// The aarch64 Linux signal context: pc and sp by name, and the records of the reserved area, among
// which a real kernel puts the fault syndrome of a memory fault. User-mode emulators leave that
// record out, so the faulting instruction is decoded instead.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {

SavedRegisters saved_registers(const siginfo_t&, const ucontext_t& context) {
  return {static_cast<std::uintptr_t>(context.uc_mcontext.pc),
          static_cast<std::uintptr_t>(context.uc_mcontext.sp)};
}

std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t& context,
                                  std::uintptr_t pc) {
  const mcontext_t& machine = context.uc_mcontext;
  std::uint64_t syndrome;
  std::uintptr_t access;
  if (aarch64::find_fault_syndrome(machine.__reserved, sizeof machine.__reserved, &syndrome) &&
      aarch64::access_from_syndrome(syndrome, &access)) {
    return access;
  }
  return access_of_code(FaultingCode(info, pc), aarch64::access_from_instruction);
}

}  // namespace mixcalc::platform::signal_context
