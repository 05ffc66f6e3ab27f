// The signal context's reading of a faulting instruction's code: a unit is read unless its bytes
// are where the fault lies, the fetch of the instruction itself having faulted. The fault
// addresses are only numbers here: nothing faults.
#include "platform/signal_context_decoding.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "tests/support/row_name.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr std::uintptr_t kPage = 4096;

struct ReadRow {
  const char* name;
  std::ptrdiff_t pc;     // from the start of a page
  std::ptrdiff_t fault;  // likewise
  std::uintptr_t granule;
  std::size_t offset;  // of the unit read, from the pc
  std::size_t size;    // of the unit read: 2 or 4 bytes
  bool readable;
};

void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }

const ReadRow kReadRows[] = {
    {"the word at the pc, fetched", 0x100, 0x100, 1, 0, 4, false},
    {"the word at the pc, its second half fetched", 0x100, 0x102, 1, 0, 4, false},
    {"the word at the pc, its last byte fetched", 0x100, 0x103, 1, 0, 4, false},
    {"the word at the pc, a fault just past it", 0x100, 0x104, 1, 0, 4, true},
    {"the word at the pc, a fault just before it", 0x100, 0xFF, 1, 0, 4, true},
    {"a delay slot, fetched", 0x100, 0x104, 1, 4, 4, false},
    {"a branch whose delay slot was fetched", 0x100, 0x104, 1, 0, 4, true},
    {"a high half, fetched", 0x100, 0x102, 1, 2, 2, false},
    {"a low half whose high half was fetched", 0x100, 0x102, 1, 0, 2, true},
    {"a low half, a data fault far away", 0x100, 0x10, 1, 0, 2, true},
    {"the first halfword, on the fault's page", 0x10, 0, kPage, 0, 2, false},
    {"the first halfword, on the page before the fault's", -6, 0, kPage, 0, 2, true},
    {"a third halfword, on the fault's page", -2, 0, kPage, 4, 2, false},
    {"a third halfword, on the page before the fault's", -6, 0, kPage, 4, 2, true},
    {"the first halfword, on the page after the fault's", 0x10, -0x10, kPage, 0, 2, true},
};

class FaultingCodeTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(FaultingCodeTest, ReadsAUnitUnlessItsFetchFaulted) {
  const ReadRow& row = GetParam();
  // Three pages of code, numbered bytes; the row's page is the middle one.
  alignas(kPage) static std::uint8_t code[3 * kPage];
  for (std::size_t i = 0; i < sizeof code; ++i) code[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const auto page = reinterpret_cast<std::uintptr_t>(code) + kPage;
  siginfo_t info{};
  info.si_addr = reinterpret_cast<void*>(page + row.fault);
  const FaultingCode faulting(info, page + row.pc, row.granule);

  std::uint32_t unit = 0;
  const bool read = row.size == 2
                        ? faulting.read(row.offset, reinterpret_cast<std::uint16_t*>(&unit))
                        : faulting.read(row.offset, &unit);
  ASSERT_EQ(read, row.readable);
  std::uint32_t expected = 0;
  if (read)
    std::memcpy(&expected, reinterpret_cast<const void*>(page + row.pc + row.offset), row.size);
  EXPECT_EQ(unit, expected) << std::hex << "0x" << unit << " read, 0x" << expected << " there";
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultingCodeTest, ::testing::ValuesIn(kReadRows),
                         testing::RowName());

// Where a unit cannot be read, the access is the fetch's, and the decoder is not called.
std::uintptr_t always_write(std::uint32_t) { return kAccessWrite; }
bool needs_second(std::uint32_t) { return true; }
std::uintptr_t write_of_two(std::uint32_t, std::uint32_t) { return kAccessWrite; }

TEST(FaultingCodeTest, AnInstructionWhoseFetchFaultedWasExecuted) {
  alignas(8) static const std::uint32_t code[2] = {0, 0};
  const auto pc = reinterpret_cast<std::uintptr_t>(code);
  siginfo_t info{};
  info.si_addr = const_cast<std::uint32_t*>(code);
  EXPECT_EQ(access_of_code(FaultingCode(info, pc), always_write), kAccessExecute);
  info.si_addr = const_cast<std::uint32_t*>(code + 1);
  EXPECT_EQ(access_of_code(FaultingCode(info, pc), always_write), kAccessWrite);
  EXPECT_EQ(access_of_code(FaultingCode(info, pc), 4, needs_second, write_of_two), kAccessExecute);
  info.si_addr = nullptr;
  EXPECT_EQ(access_of_code(FaultingCode(info, pc), 4, needs_second, write_of_two), kAccessWrite);
}

}  // namespace
}  // namespace mixcalc::platform::signal_context
