// The 32-bit ARM Linux signal context (armel and armhf): pc and sp by name. A real kernel puts
// the fault status register in error_code, but user-mode emulators leave it 0, so whether a bad
// access read or wrote is decoded from the faulting instruction, in ARM or Thumb state as the
// saved CPSR says.
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr unsigned long kCpsrThumb = 1ul << 5;

std::uint16_t halfword_at(std::uintptr_t address) {
  std::uint16_t halfword;
  std::memcpy(&halfword, reinterpret_cast<const void*>(address), sizeof halfword);
  return halfword;
}

// Nearly every ARM load and store has its L bit at 20; LDRD, an extra load, has it clear.
bool arm_instruction_writes(std::uint32_t instruction) {
  const bool extra_load_store = (instruction & 0x0E000000u) == 0 && (instruction & 0x90u) == 0x90u;
  if (extra_load_store && (instruction & (1u << 20)) == 0) {
    return (instruction & 0x60u) != 0x40u;
  }
  return (instruction & (1u << 20)) == 0;
}

bool thumb_instruction_writes(std::uintptr_t pc) {
  const std::uint16_t first = halfword_at(pc);
  if ((first >> 11) >= 0x1D) {  // a 32-bit instruction: its L bit is bit 4 of the first half
    if ((first & 0xFF10u) == 0xF900u) return (first & (1u << 5)) == 0;  // NEON element, L at 5
    const bool load_store = (first & 0xFE00u) == 0xF800u || (first & 0xFE00u) == 0xE800u ||
                            (first & 0xEE00u) == 0xEC00u;
    return load_store && (first & (1u << 4)) == 0;
  }
  if ((first >> 12) == 0x5) return ((first >> 9) & 7u) <= 2;  // STR, STRH, STRB by register
  if ((first >> 13) == 0x3 || (first >> 12) == 0x8 || (first >> 12) == 0x9 ||
      (first >> 12) == 0xC) {
    return (first & (1u << 11)) == 0;
  }
  return (first & 0xFE00u) == 0xB400u;  // PUSH
}

}  // namespace

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.arm_pc);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.arm_sp);
}

// The kernel passes the fault address register for every memory fault.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const std::uintptr_t pc = program_counter(info, context);
  // The instruction itself could not be fetched: reading it again would fault inside the handler.
  if (reinterpret_cast<std::uintptr_t>(info.si_addr) == pc) return kAccessExecute;
  bool writes;
  if ((context.uc_mcontext.arm_cpsr & kCpsrThumb) != 0) {
    writes = thumb_instruction_writes(pc);
  } else {
    std::uint32_t instruction;
    std::memcpy(&instruction, reinterpret_cast<const void*>(pc), sizeof instruction);
    writes = arm_instruction_writes(instruction);
  }
  return writes ? kAccessWrite : kAccessRead;
}

// Instructions kept for the kernel come as SIGILL here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
