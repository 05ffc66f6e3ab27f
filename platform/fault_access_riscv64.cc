// RISC-V: the major opcode of a 32-bit instruction, with the function of an atomic one (LR only
// reads) and of a cache-block one (CBO.ZERO writes); a compressed one's quadrant and top three
// bits.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::riscv64 {
namespace {

constexpr std::uint32_t kOpcodeMiscMemory = 0x0F;
constexpr std::uint32_t kOpcodeStore = 0x23;
constexpr std::uint32_t kOpcodeStoreFloat = 0x27;  // vector stores too
constexpr std::uint32_t kOpcodeAtomic = 0x2F;
constexpr std::uint32_t kFunctionLoadReserved = 0x02;  // funct5, bits 31:27
constexpr std::uint32_t kCacheBlockZero = 0x0040200F;  // funct3 2, immediate 4
constexpr std::uint32_t kCacheBlockMask = 0xFFF07FFF;

bool compressed_writes(std::uint16_t instruction) {
  // Quadrants 0 and 2: loads have funct3 1 to 3, stores 5 to 7; quadrant 1 has no access.
  const unsigned quadrant = instruction & 3u;
  return (quadrant == 0 || quadrant == 2) && (instruction >> 13) >= 5;
}

bool writes(std::uint32_t instruction) {
  switch (instruction & 0x7F) {
    case kOpcodeStore:
    case kOpcodeStoreFloat:
      return true;
    case kOpcodeAtomic:
      return (instruction >> 27) != kFunctionLoadReserved;
    case kOpcodeMiscMemory:
      return (instruction & kCacheBlockMask) == kCacheBlockZero;
    default:
      return false;
  }
}

}  // namespace

bool has_high_half(std::uint16_t low_half) { return (low_half & 3u) == 3u; }

std::uintptr_t access_from_instruction(std::uint16_t low_half, std::uint16_t high_half) {
  const bool write = !has_high_half(low_half)
                         ? compressed_writes(low_half)
                         : writes(low_half | static_cast<std::uint32_t>(high_half) << 16);
  return write ? kAccessWrite : kAccessRead;
}

}  // namespace mixcalc::platform::riscv64
