// Every processor's decoding of its faulting instructions, on any host, over the rows of
// instruction_rows.h. Its own program: under an emulator or the sanitizers CTest runs it once.
#include "platform/fault_access.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fault_codes.h"
#include "tests/platform/instruction_rows.h"
#include "tests/support/row_name.h"

namespace mixcalc::platform {
namespace {

// Stands for a unit that the decoding must not need: all ones, a store's word on MIPS.
constexpr std::uint32_t kUnread = 0xFFFFFFFF;

struct Decoding {
  bool reads_more;
  std::uintptr_t access;
};

// As the signal context reads the code: the first unit, and the second only where it is needed.
Decoding decode(const InstructionRow& row) {
  const std::uint32_t* units = row.units;
  const auto half = [](std::uint32_t unit) { return static_cast<std::uint16_t>(unit); };
  switch (row.set) {
    case InstructionSet::kAarch64:
      return {false, aarch64::access_from_instruction(units[0])};
    case InstructionSet::kArm:
      return {false, arm::access_from_instruction(units[0])};
    case InstructionSet::kThumb:
      return {false, arm::access_from_thumb_instruction(half(units[0]))};
    case InstructionSet::kMips: {
      const bool more = mips::needs_delay_slot(units[0]);
      return {more, mips::access_from_instructions(units[0], more ? units[1] : kUnread)};
    }
    case InstructionSet::kPpc64:
      return {false, ppc64::access_from_instruction(units[0])};
    case InstructionSet::kS390x: {
      const bool more = s390x::has_six_bytes(half(units[0]));
      return {more,
              s390x::access_from_instruction(half(units[0]), half(more ? units[2] : kUnread))};
    }
    case InstructionSet::kRiscV64: {
      const bool more = riscv64::has_high_half(half(units[0]));
      return {more,
              riscv64::access_from_instruction(half(units[0]), half(more ? units[1] : kUnread))};
    }
  }
  return {false, kAccessExecute};
}

class FaultAccessTest : public ::testing::TestWithParam<InstructionRow> {};

TEST_P(FaultAccessTest, InstructionGivesItsAccess) {
  const InstructionRow& row = GetParam();
  const Decoding decoding = decode(row);
  EXPECT_EQ(decoding.reads_more, row.reads_more);
  EXPECT_EQ(decoding.access, row.access) << "(read 0, write 1)";
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultAccessTest, ::testing::ValuesIn(kInstructionRows),
                         testing::RowName());

}  // namespace
}  // namespace mixcalc::platform
