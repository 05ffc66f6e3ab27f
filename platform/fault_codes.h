// Fault codes as the top-level handler receives them: the Windows exception codes. A POSIX build
// maps its signals onto these, so the error kinds are one table for every system.
#ifndef MIXCALC_PLATFORM_FAULT_CODES_H_
#define MIXCALC_PLATFORM_FAULT_CODES_H_

#include <cstdint>

namespace mixcalc::platform {

inline constexpr std::uint32_t kFaultAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kFaultInPageError = 0xC0000006;
inline constexpr std::uint32_t kFaultIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kFaultArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t kFaultFloatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t kFaultFloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kFaultFloatInexactResult = 0xC000008F;
inline constexpr std::uint32_t kFaultFloatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kFaultFloatOverflow = 0xC0000091;
inline constexpr std::uint32_t kFaultFloatStackCheck = 0xC0000092;
inline constexpr std::uint32_t kFaultFloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t kFaultIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kFaultIntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t kFaultPrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t kFaultStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t kFaultControlCExit = 0xC000013A;
inline constexpr std::uint32_t kFaultDatatypeMisalignment = 0x80000002;

// Raised by the program itself (a software code, customer bit set): the check found an I/O status.
inline constexpr std::uint32_t kFaultInOut = 0xE0494F45;

// The access word of an access violation's first information word.
inline constexpr std::uintptr_t kAccessRead = 0;
inline constexpr std::uintptr_t kAccessWrite = 1;
inline constexpr std::uintptr_t kAccessExecute = 8;

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_FAULT_CODES_H_
