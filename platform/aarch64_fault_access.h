// How a faulting aarch64 instruction accessed memory, from the two sources Linux may give: the
// fault syndrome (ESR) record of the signal frame, present for a fault of a user access on a real
// kernel, and the instruction word itself, which is always there. Pure functions of bytes and
// words, so that they are checked on any host.
#ifndef MIXCALC_PLATFORM_AARCH64_FAULT_ACCESS_H_
#define MIXCALC_PLATFORM_AARCH64_FAULT_ACCESS_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::platform::aarch64 {

// Looks for the syndrome record among the records of a signal frame's reserved area (`size` bytes
// at `records`: 8-byte headers of magic and size, ended by a zero magic). Sets `syndrome` and
// returns true when there is one; a malformed header ends the search.
bool find_fault_syndrome(const std::uint8_t* records, std::size_t size, std::uint64_t* syndrome);

// The access a syndrome tells: kAccessExecute for an instruction abort, kAccessWrite or kAccessRead
// for a data abort (a cache maintenance instruction reads). False for any other exception class.
// Example: 0x92000046 (data abort from user mode, write) gives kAccessWrite.
bool access_from_syndrome(std::uint64_t syndrome, std::uintptr_t* access);

// The access an instruction word makes: kAccessWrite for stores and atomic read-modify-writes,
// kAccessRead for loads and for every word that is not a memory access.
// Example: 0xF9000020 (str x0, [x1]) gives kAccessWrite; 0xF9400020 (ldr x0, [x1]) kAccessRead.
std::uintptr_t access_from_instruction(std::uint32_t instruction);

}  // namespace mixcalc::platform::aarch64

#endif  // MIXCALC_PLATFORM_AARCH64_FAULT_ACCESS_H_
