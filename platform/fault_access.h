// How a faulting instruction accessed memory, where the signal context does not say: decoded from
// the instruction's own code. Pure functions of instruction words (and of aarch64's frame records),
// built on every host so that every processor's decoding is checked on any of them; one file per
// processor (fault_access_<processor>.cc). The signal context reads the code and passes it in,
// unit by unit: each processor's first unit says whether a second is needed.
//
// Every decoder answers kAccessWrite for stores and for read-modify-writes (a write is what can
// fault there), and kAccessRead for loads and for every word that accesses no memory.
#ifndef MIXCALC_PLATFORM_FAULT_ACCESS_H_
#define MIXCALC_PLATFORM_FAULT_ACCESS_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::platform {

namespace aarch64 {

// Looks for the syndrome record among the records of a signal frame's reserved area (`size` bytes
// at `records`: 8-byte headers of magic and size, ended by a zero magic). Sets `syndrome` and
// returns true when there is one; a malformed header ends the search.
bool find_fault_syndrome(const std::uint8_t* records, std::size_t size, std::uint64_t* syndrome);

// The access a syndrome tells: kAccessExecute for an instruction abort, kAccessWrite or kAccessRead
// for a data abort (a cache maintenance instruction reads). False for any other exception class.
// Example: 0x92000046 (data abort from user mode, write) gives kAccessWrite.
bool access_from_syndrome(std::uint64_t syndrome, std::uintptr_t* access);

// Example: 0xF9000020 (str x0, [x1]) gives kAccessWrite; 0xF9400020 (ldr x0, [x1]) kAccessRead.
std::uintptr_t access_from_instruction(std::uint32_t instruction);

}  // namespace aarch64

namespace arm {

// An instruction of the ARM state. Example: 0xE5810000 (str r0, [r1]) gives kAccessWrite.
std::uintptr_t access_from_instruction(std::uint32_t instruction);

// An instruction of the Thumb state, 16-bit or 32-bit: its first halfword alone tells. Example:
// 0xB510 (push {r4, lr}) gives kAccessWrite, and so does 0xF8C1 (the first half of str.w).
std::uintptr_t access_from_thumb_instruction(std::uint16_t first_half);

}  // namespace arm

namespace mips {

// A fault in a branch's delay slot is reported at the branch: when the word at the reported
// address accesses no memory, the word after it, its delay slot, is the one that faulted.
bool needs_delay_slot(std::uint32_t instruction);

// `delay_slot` is read only where needs_delay_slot(instruction). Example: 0xAC820000
// (sw $2, 0($4)) gives kAccessWrite whatever follows; 0x03E00008 (jr $31) gives its slot's access.
std::uintptr_t access_from_instructions(std::uint32_t instruction, std::uint32_t delay_slot);

}  // namespace mips

namespace ppc64 {

// Example: 0xF8640008 (std r3, 8(r4)) gives kAccessWrite; 0xE8640008 (ld r3, 8(r4)) kAccessRead.
std::uintptr_t access_from_instruction(std::uint32_t instruction);

}  // namespace ppc64

namespace s390x {

// True for a six-byte instruction, the only ones with an opcode byte in their third halfword.
bool has_six_bytes(std::uint16_t first_half);

// The halfwords as the code holds them; `third_half` is read only where has_six_bytes(first_half).
// Example: 0x5020 (st %r2, 0(%r3)) gives kAccessWrite; 0xE320 with 0x0024 (stg) kAccessWrite.
std::uintptr_t access_from_instruction(std::uint16_t first_half, std::uint16_t third_half);

}  // namespace s390x

namespace riscv64 {

// False for a compressed (16-bit) instruction, true for a 32-bit one.
bool has_high_half(std::uint16_t low_half);

// `high_half` is read only where has_high_half(low_half). Example: 0xC188 (c.sw) gives
// kAccessWrite; 0xA023 with 0x00A5 (sw a0, 0(a1)) kAccessWrite; 0xA52F with 0x1005 (lr.w)
// kAccessRead.
std::uintptr_t access_from_instruction(std::uint16_t low_half, std::uint16_t high_half);

}  // namespace riscv64

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_FAULT_ACCESS_H_
