// The MIPS Linux signal context, 32-bit (o32) or 64-bit (n64): pc by name, sp as register 29.
// The kernel passes no cause of a memory fault, so whether it read or wrote is decoded from the
// faulting instruction, or from its branch's delay slot, the word after it, which is read only
// when the first word accesses no memory.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 29;
constexpr std::size_t kDelaySlotOffset = 4;

}  // namespace

SavedRegisters saved_registers(const siginfo_t&, const ucontext_t& context) {
  return {static_cast<std::uintptr_t>(context.uc_mcontext.pc),
          static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kStackPointerRegister])};
}

std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t&, std::uintptr_t pc) {
  return access_of_code(FaultingCode(info, pc), kDelaySlotOffset, mips::needs_delay_slot,
                        mips::access_from_instructions);
}

}  // namespace mixcalc::platform::signal_context
