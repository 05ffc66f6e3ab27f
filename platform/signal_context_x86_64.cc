// The x86-64 Linux signal context: registers by REG_* index, the page-fault error code in REG_ERR,
// the x87 status word in the saved floating-point state.
#include <cstdint>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"
#include "platform/x86_privileged_opcode.h"

namespace mixcalc::platform::signal_context {
namespace {

// Page-fault error code bits, as the kernel gives them in the signal context.
constexpr unsigned long kPageFaultWrite = 0x2;
constexpr unsigned long kPageFaultInstructionFetch = 0x10;
constexpr std::uint16_t kX87StackFault = 0x40;

}  // namespace

std::uintptr_t program_counter(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
}

// A general-protection fault (a non-canonical address, a privileged instruction) comes as SIGSEGV
// from the kernel itself, with no address.
bool has_fault_address(const siginfo_t& info) { return info.si_code != SI_KERNEL; }

std::uintptr_t memory_access(const siginfo_t&, const ucontext_t& context) {
  const auto error = static_cast<unsigned long>(context.uc_mcontext.gregs[REG_ERR]);
  if ((error & kPageFaultInstructionFetch) != 0) return kAccessExecute;
  return (error & kPageFaultWrite) != 0 ? kAccessWrite : kAccessRead;
}

// The instruction is readable: it was being run when the general-protection fault arose.
bool is_privileged_instruction(const siginfo_t& info, const ucontext_t& context) {
  return info.si_code == SI_KERNEL &&
         x86::is_privileged_opcode(program_counter(context), x86::Mode::k64Bit);
}

bool is_float_stack_fault(const ucontext_t& context) {
  const auto* state = context.uc_mcontext.fpregs;
  return state != nullptr && (state->swd & kX87StackFault) != 0;
}

}  // namespace mixcalc::platform::signal_context
