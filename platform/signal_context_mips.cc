// The MIPS Linux signal context, 32-bit (o32) or 64-bit (n64): pc by name, sp as register 29.
// The kernel passes no cause of a memory fault, so whether it read or wrote is decoded from the
// faulting instruction, whose major opcode says it. A fault in a branch's delay slot is reported
// at the branch, the slot's instruction right after it.
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 29;

std::uint32_t major_opcode_at(std::uintptr_t address) {
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(address), sizeof instruction);
  return instruction >> 26;
}

// Loads are opcodes 0x20 to 0x27 and 0x30 to 0x37, stores 0x28 to 0x2F and 0x38 to 0x3F; CACHE
// (0x2F) and PREF (0x33) touch memory without faulting.
bool accesses_memory(std::uint32_t opcode) {
  return opcode >= 0x20 && opcode != 0x2F && opcode != 0x33;
}
bool writes(std::uint32_t opcode) { return (opcode & 0x08) != 0; }

}  // namespace

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kStackPointerRegister]);
}

// The kernel passes the bad virtual address for every memory fault.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const std::uintptr_t pc = program_counter(info, context);
  // The instruction itself could not be fetched: reading it again would fault inside the handler.
  if (reinterpret_cast<std::uintptr_t>(info.si_addr) == pc) return kAccessExecute;
  std::uint32_t opcode = major_opcode_at(pc);
  if (!accesses_memory(opcode)) opcode = major_opcode_at(pc + 4);
  return accesses_memory(opcode) && writes(opcode) ? kAccessWrite : kAccessRead;
}

// Instructions kept for the kernel come as SIGILL here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
