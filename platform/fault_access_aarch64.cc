// aarch64: the fault syndrome that a real kernel gives, or the instruction word where an emulator
// gives none.
#include <cstring>

#include "platform/fault_access.h"
#include "platform/fault_codes.h"

namespace mixcalc::platform::aarch64 {
namespace {

constexpr std::uint32_t kSyndromeMagic = 0x45535201;  // the kernel's ESR_MAGIC
constexpr std::size_t kRecordHeaderSize = 8;
constexpr std::size_t kSyndromeRecordSize = 16;  // header, then the 64-bit syndrome

// Exception classes (syndrome bits 31:26) and the data abort's write and cache-maintenance bits.
constexpr unsigned kClassInstructionAbortLower = 0x20;
constexpr unsigned kClassInstructionAbortSame = 0x21;
constexpr unsigned kClassDataAbortLower = 0x24;
constexpr unsigned kClassDataAbortSame = 0x25;
constexpr std::uint64_t kWriteNotRead = 1 << 6;
constexpr std::uint64_t kCacheMaintenance = 1 << 8;

// How a class of load/store encodings tells its direction.
enum class Direction {
  kRead,
  kWrite,
  kLoadBit,   // bit 22 set: a load
  kOpcField,  // bits 23:22 (opc) with bit 26 (SIMD&FP): a store when opc is 00, or 10 on SIMD&FP
};

struct EncodingClass {
  std::uint32_t mask;
  std::uint32_t value;
  Direction direction;
};

// In search order: the narrower classes first, since they sit inside the wider ones' space.
constexpr EncodingClass kEncodingClasses[] = {
    {0x3F20FC00, 0x3820C000, Direction::kRead},      // load-acquire RCpc register (LDAPR)
    {0x3F200C00, 0x38200000, Direction::kWrite},     // atomic memory operation (LDADD, SWP...)
    {0x3F200400, 0x38200400, Direction::kRead},      // load with pointer authentication (LDRAA)
    {0x3A000000, 0x38000000, Direction::kOpcField},  // load/store one register
    {0x3F200C00, 0x19000000, Direction::kOpcField},  // load-acquire/store-release unscaled
    {0x3FA00000, 0x08A00000, Direction::kWrite},     // compare and swap (CAS)
    {0xBFA00000, 0x08200000, Direction::kWrite},     // compare and swap pair (CASP)
    {0x3F000000, 0x08000000, Direction::kLoadBit},   // exclusive and ordered
    {0x3A000000, 0x28000000, Direction::kLoadBit},   // load/store pair
    {0x3B000000, 0x18000000, Direction::kRead},      // load register literal
    {0xBE000000, 0x0C000000, Direction::kLoadBit},   // SIMD structures (LD1, ST1...)
};

constexpr std::uint32_t kLoadBit = 1u << 22;
constexpr std::uint32_t kSimdBit = 1u << 26;

std::uintptr_t direction_of(Direction direction, std::uint32_t instruction) {
  switch (direction) {
    case Direction::kRead:
      return kAccessRead;
    case Direction::kWrite:
      return kAccessWrite;
    case Direction::kLoadBit:
      return (instruction & kLoadBit) != 0 ? kAccessRead : kAccessWrite;
    case Direction::kOpcField: {
      const std::uint32_t opc = (instruction >> 22) & 3;
      const bool store = opc == 0 || (opc == 2 && (instruction & kSimdBit) != 0);
      return store ? kAccessWrite : kAccessRead;
    }
  }
  return kAccessRead;
}

}  // namespace

bool find_fault_syndrome(const std::uint8_t* records, std::size_t size, std::uint64_t* syndrome) {
  std::size_t offset = 0;
  while (size - offset >= kRecordHeaderSize) {
    std::uint32_t magic;
    std::uint32_t record_size;
    std::memcpy(&magic, records + offset, sizeof magic);
    std::memcpy(&record_size, records + offset + sizeof magic, sizeof record_size);
    if (magic == 0 || record_size < kRecordHeaderSize || record_size > size - offset) return false;
    if (magic == kSyndromeMagic && record_size >= kSyndromeRecordSize) {
      std::memcpy(syndrome, records + offset + kRecordHeaderSize, sizeof *syndrome);
      return true;
    }
    offset += record_size;
  }
  return false;
}

bool access_from_syndrome(std::uint64_t syndrome, std::uintptr_t* access) {
  const unsigned exception_class = (syndrome >> 26) & 0x3F;
  switch (exception_class) {
    case kClassInstructionAbortLower:
    case kClassInstructionAbortSame:
      *access = kAccessExecute;
      return true;
    case kClassDataAbortLower:
    case kClassDataAbortSame:
      *access = (syndrome & kWriteNotRead) != 0 && (syndrome & kCacheMaintenance) == 0
                    ? kAccessWrite
                    : kAccessRead;
      return true;
    default:
      return false;
  }
}

std::uintptr_t access_from_instruction(std::uint32_t instruction) {
  for (const EncodingClass& encoding : kEncodingClasses) {
    if ((instruction & encoding.mask) == encoding.value) {
      return direction_of(encoding.direction, instruction);
    }
  }
  return kAccessRead;
}

}  // namespace mixcalc::platform::aarch64
