// Whether an x86 instruction is one that only the kernel may run, for the signal contexts of both
// x86 processors: a general-protection fault gives no other sign of it. Read only while the
// instruction is known to be readable (it was being run when the fault arose).
#ifndef MIXCALC_PLATFORM_X86_PRIVILEGED_OPCODE_H_
#define MIXCALC_PLATFORM_X86_PRIVILEGED_OPCODE_H_

#include <cstdint>

namespace mixcalc::platform::x86 {

// Which bytes are REX prefixes: in 64-bit code 0x40..0x4F are, in 32-bit code they are the
// one-byte inc and dec instructions.
enum class Mode { k32Bit, k64Bit };

// Skips the legacy prefixes, and the REX prefixes of 64-bit code, of the instruction at `code`.
inline const std::uint8_t* skip_prefixes(const std::uint8_t* code, Mode mode) {
  for (int i = 0; i < 15; ++i, ++code) {
    const std::uint8_t b = *code;
    const bool legacy = b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3 ||
                        b == 0x2E || b == 0x36 || b == 0x3E || b == 0x26 || b == 0x64 || b == 0x65;
    const bool rex = mode == Mode::k64Bit && (b & 0xF0) == 0x40;
    if (!legacy && !rex) break;
  }
  return code;
}

// hlt, cli, sti, in, out, and the system 0F opcodes. Example: F4 (hlt) is one, 90 (nop) is not.
inline bool is_privileged_opcode(std::uintptr_t address, Mode mode) {
  if (address == 0) return false;
  const std::uint8_t* code = skip_prefixes(reinterpret_cast<const std::uint8_t*>(address), mode);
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

}  // namespace mixcalc::platform::x86

#endif  // MIXCALC_PLATFORM_X86_PRIVILEGED_OPCODE_H_
