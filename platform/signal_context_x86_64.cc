// The x86-64 Linux signal context: registers by REG_* index, the page-fault error code in REG_ERR,
// the x87 status word in the saved floating-point state.
#include <cstdint>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

// Page-fault error code bits, as the kernel gives them in the signal context.
constexpr unsigned long kPageFaultWrite = 0x2;
constexpr unsigned long kPageFaultInstructionFetch = 0x10;
constexpr std::uint16_t kX87StackFault = 0x40;

// Skips the legacy and REX prefixes of the instruction at `code`.
const std::uint8_t* skip_prefixes(const std::uint8_t* code) {
  for (int i = 0; i < 15; ++i, ++code) {
    const std::uint8_t b = *code;
    const bool legacy = b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3 ||
                        b == 0x2E || b == 0x36 || b == 0x3E || b == 0x26 || b == 0x64 || b == 0x65;
    if (!legacy && (b & 0xF0) != 0x40) break;
  }
  return code;
}

// An instruction that only the kernel may run: hlt, cli, sti, in, out, and the system 0F opcodes.
bool is_privileged_opcode(std::uintptr_t address) {
  if (address == 0) return false;
  const std::uint8_t* code = skip_prefixes(reinterpret_cast<const std::uint8_t*>(address));
  const std::uint8_t op = code[0];
  if (op == 0xF4 || op == 0xFA || op == 0xFB || (op >= 0x6C && op <= 0x6F) ||
      (op >= 0xE4 && op <= 0xE7) || (op >= 0xEC && op <= 0xEF)) {
    return true;
  }
  if (op != 0x0F) return false;
  const std::uint8_t op2 = code[1];
  return op2 == 0x00 || op2 == 0x01 || op2 == 0x06 || op2 == 0x08 || op2 == 0x09 ||
         (op2 >= 0x20 && op2 <= 0x23) || op2 == 0x30 || op2 == 0x32;
}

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
  return info.si_code == SI_KERNEL && is_privileged_opcode(program_counter(context));
}

bool is_float_stack_fault(const ucontext_t& context) {
  const auto* state = context.uc_mcontext.fpregs;
  return state != nullptr && (state->swd & kX87StackFault) != 0;
}

}  // namespace mixcalc::platform::signal_context
