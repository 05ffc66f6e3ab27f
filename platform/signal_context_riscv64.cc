// The RISC-V Linux signal context: pc and sp by REG_* index. The kernel passes no cause of a
// memory fault, so whether it read or wrote is decoded from the faulting instruction, read by
// halves: a compressed instruction may end where the code does.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr std::size_t kHighHalfOffset = 2;

}  // namespace

SavedRegisters saved_registers(const siginfo_t&, const ucontext_t& context) {
  return {static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[REG_PC]),
          static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[REG_SP])};
}

std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t&, std::uintptr_t pc) {
  return access_of_code(FaultingCode(info, pc), kHighHalfOffset, riscv64::has_high_half,
                        riscv64::access_from_instruction);
}

}  // namespace mixcalc::platform::signal_context
