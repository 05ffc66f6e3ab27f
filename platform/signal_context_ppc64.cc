// The 64-bit POWER Linux signal context (little-endian): the next instruction pointer and r1 among
// the general registers. A real kernel saves the data storage interrupt's status there too, but
// user-mode emulators leave it unset, so whether a bad access read or wrote is decoded from the
// faulting instruction.
#include <asm/ptrace.h>

#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 1;

}  // namespace

SavedRegisters saved_registers(const siginfo_t&, const ucontext_t& context) {
  return {static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[PT_NIP]),
          static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[kStackPointerRegister])};
}

std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t&, std::uintptr_t pc) {
  return access_of_code(FaultingCode(info, pc), ppc64::access_from_instruction);
}

}  // namespace mixcalc::platform::signal_context
