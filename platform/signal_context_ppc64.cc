// The 64-bit POWER Linux signal context (little-endian): the next instruction pointer and r1 among
// the general registers. A real kernel saves the data storage interrupt's status there too, but
// user-mode emulators leave it unset, so whether a bad access read or wrote is decoded from the
// faulting instruction.
#include <asm/ptrace.h>

#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 1;

// Opcode 31's indexed stores, by extended opcode: the word, byte, half and doubleword stores with
// and without update, reserved and byte-reversed, the floating-point and vector ones, and dcbz.
constexpr std::uint32_t kIndexedStores[] = {149, 151, 181, 183, 214, 150, 215, 247, 407,
                                            439, 660, 662, 918, 663, 695, 727, 759, 983,
                                            231, 716, 908, 940, 972, 396, 1014};

bool instruction_writes(std::uint32_t instruction) {
  const std::uint32_t opcode = instruction >> 26;
  switch (opcode) {
    case 36:
    case 37:
    case 38:
    case 39:  // stw, stwu, stb, stbu
    case 44:
    case 45:
    case 47:  // sth, sthu, stmw
    case 52:
    case 53:
    case 54:
    case 55:  // stfs, stfsu, stfd, stfdu
    case 61:
    case 62:  // stfdp and the vector stores, std, stdu, stq
      return true;
    case 31: {
      const std::uint32_t extended = (instruction >> 1) & 0x3FFu;
      for (const std::uint32_t store : kIndexedStores) {
        if (extended == store) return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[PT_NIP]);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[kStackPointerRegister]);
}

// The kernel passes the data address register for every memory fault.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const std::uintptr_t pc = program_counter(info, context);
  // The instruction itself could not be fetched: reading it again would fault inside the handler.
  if (reinterpret_cast<std::uintptr_t>(info.si_addr) == pc) return kAccessExecute;
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(pc), sizeof instruction);
  return instruction_writes(instruction) ? kAccessWrite : kAccessRead;
}

// Instructions kept for the kernel come as SIGILL (ILL_PRVOPC) here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
