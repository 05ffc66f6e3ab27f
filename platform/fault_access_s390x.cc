// s390x: an instruction's opcode is its first byte, its first two bytes, or in a six-byte one its
// first and last bytes. Only the opcodes that write are listed; anything else counts as a read.
#include <cstddef>
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::s390x {
namespace {

// One-byte opcodes that write: ST, STH, STC, STD, STE, STM, STCM, STAM; MVI, NI, OI, XI, TS, CS,
// CDS, which read and write; MVC, MVN, MVZ, NC, OC, XC, TR, MVCIN, MVCL, MVCLE.
constexpr std::uint8_t kWrites[] = {0x50, 0x40, 0x42, 0x60, 0x70, 0x90, 0xBE, 0x9B, 0x92,
                                    0x94, 0x96, 0x97, 0x93, 0xBA, 0xBB, 0xD2, 0xD1, 0xD3,
                                    0xD4, 0xD6, 0xD7, 0xDC, 0xE8, 0x0E, 0xA8};
// Two-byte opcodes that write: MVHHI, MVGHI, MVHI, MVST.
constexpr std::uint16_t kTwoByteWrites[] = {0xE544, 0xE548, 0xE54C, 0xB255};

// Six-byte opcodes that write, as their first byte then their last: STG, STY, STHY, STCY, STRV,
// STRVG, STRVH, STPQ, STCH, STHH, STFH; STEY, STDY; STMG, STMY, STMH, STCMH, STCMY, STAMY, STOC,
// STOCG; VST, VSTEB, VSTEH, VSTEF, VSTEG, VSTM, VSTL. Then those that read and write: CSY, CSG,
// CDSY, CDSG; the interlocked LAA, LAAG, LAAL, LAALG, LAN, LANG, LAO, LAOG, LAX, LAXG; ASI, AGSI,
// ALSI, ALGSI; MVIY, NIY, OIY, XIY.
constexpr std::uint16_t kSixByteWrites[] = {
    0xE324, 0xE350, 0xE370, 0xE372, 0xE33E, 0xE32F, 0xE33F, 0xE38E, 0xE3C3, 0xE3C7,
    0xE3CB, 0xED66, 0xED67, 0xEB24, 0xEB90, 0xEB26, 0xEB2C, 0xEB2D, 0xEB9B, 0xEBF3,
    0xEBE3, 0xE70E, 0xE708, 0xE709, 0xE70B, 0xE70A, 0xE73E, 0xE73F, 0xEB14, 0xEB30,
    0xEB31, 0xEB3E, 0xEBF8, 0xEBE8, 0xEBFA, 0xEBEA, 0xEBF4, 0xEBE4, 0xEBF6, 0xEBE6,
    0xEBF7, 0xEBE7, 0xEB6A, 0xEB7A, 0xEB6E, 0xEB7E, 0xEB52, 0xEB54, 0xEB56, 0xEB57};

template <class Opcode, std::size_t kCount>
bool is_listed(const Opcode (&list)[kCount], Opcode opcode) {
  for (const Opcode listed : list) {
    if (listed == opcode) return true;
  }
  return false;
}

}  // namespace

// The top two bits give the length: 00 two bytes, 01 and 10 four, 11 six.
bool has_six_bytes(std::uint16_t first_half) { return (first_half >> 14) == 3; }

std::uintptr_t access_from_instruction(std::uint16_t first_half, std::uint16_t third_half) {
  const auto first = static_cast<std::uint8_t>(first_half >> 8);
  const auto first_and_last =
      static_cast<std::uint16_t>((first_half & 0xFF00) | (third_half & 0xFF));
  const bool write = is_listed(kWrites, first) || is_listed(kTwoByteWrites, first_half) ||
                     (has_six_bytes(first_half) && is_listed(kSixByteWrites, first_and_last));
  return write ? kAccessWrite : kAccessRead;
}

}  // namespace mixcalc::platform::s390x
