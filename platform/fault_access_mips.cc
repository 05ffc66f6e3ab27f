// MIPS, 32-bit and 64-bit alike: the major opcode says it, and for the indexed floating-point
// accesses (COP1X) the function field.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::mips {
namespace {

constexpr std::uint32_t kCop1x = 0x13;
constexpr std::uint32_t kCache = 0x2F;
constexpr std::uint32_t kPref = 0x33;
constexpr std::uint32_t kPrefx = 0x0F;  // COP1X's prefetch

// Loads are opcodes 0x20 to 0x27 and 0x30 to 0x37, stores 0x28 to 0x2F and 0x38 to 0x3F; CACHE and
// PREF touch memory without faulting. COP1X's functions 0 to 7 are its loads, 8 to 0xF its stores;
// above them lie its arithmetic.
bool accesses_memory(std::uint32_t instruction) {
  const std::uint32_t opcode = instruction >> 26;
  if (opcode == kCop1x) {
    const std::uint32_t function = instruction & 0x3F;
    return function < 0x10 && function != kPrefx;
  }
  return opcode >= 0x20 && opcode != kCache && opcode != kPref;
}

// The store bit: 0x08 of the opcode, or of COP1X's function.
bool writes(std::uint32_t instruction) {
  const std::uint32_t opcode = instruction >> 26;
  const std::uint32_t field = opcode == kCop1x ? instruction & 0x3F : opcode;
  return (field & 0x08) != 0;
}

}  // namespace

bool needs_delay_slot(std::uint32_t instruction) { return !accesses_memory(instruction); }

std::uintptr_t access_from_instructions(std::uint32_t instruction, std::uint32_t delay_slot) {
  const std::uint32_t faulting = accesses_memory(instruction) ? instruction : delay_slot;
  return accesses_memory(faulting) && writes(faulting) ? kAccessWrite : kAccessRead;
}

}  // namespace mixcalc::platform::mips
