// The 32-bit ARM Linux signal context (armel and armhf): pc and sp by name. A real kernel puts
// the fault status register in error_code, but user-mode emulators leave it 0, so whether a bad
// access read or wrote is decoded from the faulting instruction, in ARM or Thumb state as the
// saved CPSR says.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr unsigned long kCpsrThumb = 1ul << 5;

}  // namespace

SavedRegisters saved_registers(const siginfo_t&, const ucontext_t& context) {
  return {static_cast<std::uintptr_t>(context.uc_mcontext.arm_pc),
          static_cast<std::uintptr_t>(context.uc_mcontext.arm_sp)};
}

std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t& context,
                                  std::uintptr_t pc) {
  const FaultingCode code(info, pc);
  if ((context.uc_mcontext.arm_cpsr & kCpsrThumb) != 0) {
    return access_of_code(code, arm::access_from_thumb_instruction);
  }
  return access_of_code(code, arm::access_from_instruction);
}

}  // namespace mixcalc::platform::signal_context
