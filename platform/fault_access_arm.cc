// 32-bit ARM, in ARM and in Thumb state. Nearly every load and store has its L (load) bit at 20 of
// the ARM word and at 11 of a 16-bit Thumb one, at 4 of a 32-bit Thumb one's first half; the
// tables name the classes that tell otherwise, and those that look alike but access no memory.
#include <cstddef>
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::arm {
namespace {

enum class Direction { kRead, kWrite, kLoadBit };

struct EncodingClass {
  std::uint32_t mask;
  std::uint32_t value;
  Direction direction;
  unsigned load_bit;  // for kLoadBit: set in a load
};

// ARM state, in search order.
constexpr EncodingClass kArmClasses[] = {
    {0xFF100000, 0xF4000000, Direction::kLoadBit, 21},  // SIMD element or structure (VLD1, VST1)
    {0x0E0000F0, 0x000000D0, Direction::kRead, 0},      // LDRD, LDRSB: loads whatever bit 20 is
    {0x0E0000B0, 0x000000B0, Direction::kLoadBit, 20},  // STRH, STRD; LDRH, LDRSH
    {0x0F8000F0, 0x01000090, Direction::kWrite, 0},     // SWP, SWPB: read and write
    {0x0F8000F0, 0x01800090, Direction::kLoadBit, 20},  // exclusives and ordered (LDREX, STL...)
    {0x0E000010, 0x06000010, Direction::kRead, 0},      // media instructions: no memory
    {0x0C000000, 0x04000000, Direction::kLoadBit, 20},  // word and byte (LDR, STRB, PLD...)
    {0x0E000000, 0x08000000, Direction::kLoadBit, 20},  // several registers (LDM, STM, PUSH)
    {0x0FE00000, 0x0C400000, Direction::kRead, 0},      // MCRR, MRRC: registers only
    {0x0E000000, 0x0C000000, Direction::kLoadBit, 20},  // coprocessor (VLDR, VSTR, VPUSH...)
};

// Thumb state, by the first halfword, in search order.
constexpr EncodingClass kThumbClasses[] = {
    // 32-bit instructions.
    {0xFF10, 0xF900, Direction::kLoadBit, 5},  // SIMD element or structure (VLD1, VST1)
    {0xFE00, 0xF800, Direction::kLoadBit, 4},  // one register (LDR.W, STRB.W, PLD...)
    {0xFE00, 0xE800, Direction::kLoadBit, 4},  // several, dual, exclusive (STMDB, LDRD, STREX)
    {0xEFE0, 0xEC40, Direction::kRead, 0},     // MCRR, MRRC: registers only
    {0xEE00, 0xEC00, Direction::kLoadBit, 4},  // coprocessor (VLDR, VSTR, VPUSH...)
    // 16-bit instructions.
    {0xFC00, 0x5000, Direction::kWrite, 0},     // STR, STRH by register
    {0xFE00, 0x5400, Direction::kWrite, 0},     // STRB by register (the rest of 0101 load)
    {0xE000, 0x6000, Direction::kLoadBit, 11},  // word and byte, immediate offset
    {0xE000, 0x8000, Direction::kLoadBit, 11},  // halfword immediate; SP-relative
    {0xF000, 0xC000, Direction::kLoadBit, 11},  // several registers (LDM, STM)
    {0xFE00, 0xB400, Direction::kWrite, 0},     // PUSH
};

template <std::size_t kCount>
std::uintptr_t find_access(const EncodingClass (&classes)[kCount], std::uint32_t instruction) {
  for (const EncodingClass& encoding : classes) {
    if ((instruction & encoding.mask) != encoding.value) continue;
    switch (encoding.direction) {
      case Direction::kRead:
        return kAccessRead;
      case Direction::kWrite:
        return kAccessWrite;
      case Direction::kLoadBit:
        return (instruction >> encoding.load_bit & 1) != 0 ? kAccessRead : kAccessWrite;
    }
  }
  return kAccessRead;
}

}  // namespace

std::uintptr_t access_from_instruction(std::uint32_t instruction) {
  return find_access(kArmClasses, instruction);
}

std::uintptr_t access_from_thumb_instruction(std::uint16_t first_half) {
  return find_access(kThumbClasses, first_half);
}

}  // namespace mixcalc::platform::arm
