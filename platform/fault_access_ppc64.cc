// 64-bit POWER: the primary opcode says it for the D, DS and DQ forms; opcode 31's indexed (X and
// XX1) forms need their extended opcode.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::ppc64 {
namespace {

constexpr std::uint32_t kIndexed = 31;
constexpr std::uint32_t kQuadVector = 61;  // stfdp, stxsd, stxssp and stxv; lxv, a load, too

// Opcode 31's extended opcodes that write, ascending: the stores (byte, half, word, doubleword,
// quadword; with update, reversed, conditional; floating-point, vector and vector-scalar), the
// atomic memory operations and dcbz, which zeroes a block.
constexpr std::uint16_t kIndexedWrites[] = {
    135,   // stvebx
    140,   // stxsiwx
    149,   // stdx
    150,   // stwcx.
    151,   // stwx
    167,   // stvehx
    181,   // stdux
    182,   // stqcx.
    183,   // stwux
    199,   // stvewx
    214,   // stdcx.
    215,   // stbx
    231,   // stvx
    247,   // stbux
    396,   // stxvx
    397,   // stxvl
    407,   // sthx
    429,   // stxvll
    439,   // sthux
    487,   // stvxl
    582,   // lwat: read, modify, write
    614,   // ldat: read, modify, write
    652,   // stxsspx
    660,   // stdbrx
    662,   // stwbrx
    663,   // stfsx
    694,   // stbcx.
    695,   // stfsux
    710,   // stwat
    716,   // stxsdx
    726,   // sthcx.
    727,   // stfdx
    742,   // stdat
    759,   // stfdux
    908,   // stxvw4x
    909,   // stxsibx
    918,   // sthbrx
    940,   // stxvh8x
    941,   // stxsihx
    972,   // stxvd2x
    983,   // stfiwx
    1004,  // stxvb16x
    1014,  // dcbz
};

bool is_indexed_write(std::uint32_t extended) {
  for (const std::uint16_t write : kIndexedWrites) {
    if (extended == write) return true;
  }
  return false;
}

bool writes(std::uint32_t instruction) {
  const std::uint32_t opcode = instruction >> 26;
  switch (opcode) {
    case 36:  // stw
    case 37:  // stwu
    case 38:  // stb
    case 39:  // stbu
    case 44:  // sth
    case 45:  // sthu
    case 47:  // stmw
    case 52:  // stfs
    case 53:  // stfsu
    case 54:  // stfd
    case 55:  // stfdu
    case 62:  // std, stdu, stq
      return true;
    case kQuadVector:
      return (instruction & 7) != 1;  // lxv's low bits
    case kIndexed:
      return is_indexed_write((instruction >> 1) & 0x3FF);
    default:
      return false;
  }
}

}  // namespace

std::uintptr_t access_from_instruction(std::uint32_t instruction) {
  return writes(instruction) ? kAccessWrite : kAccessRead;
}

}  // namespace mixcalc::platform::ppc64
