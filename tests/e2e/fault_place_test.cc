// Where the report of an arithmetic fault points: at the wait right after the x87 instruction that
// raised the fault, read from the program file at the report's address. A processor raises a
// pending x87 exception at the next waiting instruction, qemu's system emulator only at an
// explicit wait; with a wait right after each operation both report the same place. This runs on
// the processor (x86-64) and in the emulator (.ci/i386.sh), so a row that parts them fails there.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "expected_texts.h"
#include "program_code.h"
#include "program_under_test.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

constexpr std::string_view kDivisionByZero = "Floating point division by zero.";
constexpr std::string_view kInvalidOperation = "Invalid floating point operation.";
constexpr std::string_view kOverflow = "Floating point overflow.";

enum class RaisedBy { kAddition, kMultiplication, kDivision, kStoreToDouble };

struct PlacedFault {
  const char* name;
  std::string input;
  std::string_view error_class;
  std::string_view message_line;
  RaisedBy raised_by;
};

// Rows of the end-to-end table of faults: one for each place where the program meets an arithmetic
// fault (each operation of the mixing and the reader's scaling, each store of a figure), and the
// division's two classes. Each names the instruction that raises it.
const PlacedFault kFaults[] = {
    {"equal_and_opposite_volumes", "1 10\r\n-1 20\r\n\r\n", "EZeroDivide", kDivisionByZero,
     RaisedBy::kDivision},
    {"all_zeros", "0 0\r\n0 0\r\n\r\n", "EInvalidOp", kInvalidOperation, RaisedBy::kDivision},
    {"infinite_volumes_of_opposite_signs", "1e5120 10\r\n-1e5120 20\r\n\r\n", "EInvalidOp",
     kInvalidOperation, RaisedBy::kAddition},
    {"an_infinite_volume_at_zero_degrees", "1e5120 0\r\n1 1\r\n\r\n", "EInvalidOp",
     kInvalidOperation, RaisedBy::kMultiplication},
    {"a_figure_beyond_every_finite_value", "1e5119 20\r\n", "EOverflow", kOverflow,
     RaisedBy::kMultiplication},
    {"volumes_whose_sum_is_too_large", "1e308 10\r\n1e308 20\r\n\r\n", "EOverflow", kOverflow,
     RaisedBy::kStoreToDouble},
    {"a_temperature_too_large_for_a_double", "1 1e308\r\n-0.5 0\r\n\r\n", "EOverflow", kOverflow,
     RaisedBy::kStoreToDouble},
    {"a_first_volume_too_large_for_a_double", "1e400 20\r\n3 70\r\n\r\n", "EOverflow", kOverflow,
     RaisedBy::kStoreToDouble},
    {"a_first_temperature_too_large_for_a_double", "2 1e400\r\n3 70\r\n\r\n", "EOverflow",
     kOverflow, RaisedBy::kStoreToDouble},
    {"a_second_temperature_too_large_for_a_double", "2 20\r\n3 -1e400\r\n\r\n", "EOverflow",
     kOverflow, RaisedBy::kStoreToDouble},
};

// Names the row in test output, where the whole struct would show as bytes.
void PrintTo(const PlacedFault& row, std::ostream* out) { *out << row.name; }

constexpr std::uint8_t kWait = 0x9B;
// The longest fstpl: a prefix, DD, ModRM, SIB and a 32-bit displacement.
constexpr std::size_t kLongestStore = 8;

// The register form of each operation of the arithmetic unit, "f<op> %st(1), %st".
std::string_view operation_code(RaisedBy raised_by) {
  switch (raised_by) {
    case RaisedBy::kAddition:
      return "\xD8\xC1";
    case RaisedBy::kMultiplication:
      return "\xD8\xC9";
    default:
      return "\xD8\xF1";
  }
}

// The length of an instruction from its ModRM byte on, with 32- or 64-bit addressing.
std::size_t length_from_modrm(std::uint8_t modrm, std::uint8_t sib) {
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  std::size_t length = 1;
  if (mod != 3 && rm == 4) {
    ++length;
    if (mod == 0 && (sib & 7) == 5) length += 4;
  }
  if (mod == 0 && rm == 5) length += 4;
  if (mod == 1) length += 1;
  if (mod == 2) length += 4;
  return length;
}

// True when `code` ends with a store of st(0) to a double in memory (DD /3, optionally after a REX
// prefix), however it addresses the memory.
bool ends_with_store_to_double(std::string_view code) {
  for (std::size_t start = 0; start + 2 <= code.size(); ++start) {
    std::size_t at = start;
    if ((static_cast<std::uint8_t>(code[at]) & 0xF0) == 0x40 && sizeof(void*) == 8) ++at;
    if (at + 2 > code.size() || static_cast<std::uint8_t>(code[at]) != 0xDD) continue;
    const auto modrm = static_cast<std::uint8_t>(code[at + 1]);
    const auto sib = at + 2 < code.size() ? static_cast<std::uint8_t>(code[at + 2]) : 0;
    if ((modrm >> 6) != 3 && ((modrm >> 3) & 7) == 3 &&
        at + 1 + length_from_modrm(modrm, sib) == code.size()) {
      return true;
    }
  }
  return false;
}

std::string hex_bytes(std::string_view code) {
  std::string text;
  for (unsigned char byte : code) {
    text += "0123456789ABCDEF"[byte >> 4];
    text += "0123456789ABCDEF"[byte & 0xF];
    text += ' ';
  }
  return text;
}

class FaultPlaceTest : public ::testing::TestWithParam<PlacedFault> {
 protected:
  void SetUp() override {
#if !MIXCALC_E2E_PROGRAM_ON_X87
    GTEST_SKIP() << "the software unit raises its faults by a call, not at an x87 wait";
#endif
    if (program_under_test().windows) {
      GTEST_SKIP() << "the code of a Windows program is not read here; its report addresses are "
                      "held by tests/win32";
    }
    if (!can_show(GetParam().error_class)) {
      GTEST_SKIP() << "no x87 exceptions under the launcher";
    }
  }
};

TEST_P(FaultPlaceTest, IsTheWaitRightAfterTheInstructionThatRaisedIt) {
  const PlacedFault& row = GetParam();
  const Outcome outcome = run({.input_bytes = row.input});
  ASSERT_TRUE(exited_with(outcome, 1));
  ASSERT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
  const std::optional<std::uintptr_t> address = report_address(outcome.error);
  ASSERT_TRUE(address.has_value());
  std::string problem;
  const std::string code = code_at(program_file(), *address, kLongestStore, problem);
  ASSERT_EQ(code.size(), kLongestStore + 1) << problem;
  SCOPED_TRACE("the bytes up to the report's address: " + hex_bytes(code));
  EXPECT_EQ(static_cast<std::uint8_t>(code.back()), kWait);
  const std::string_view before = std::string_view(code).substr(0, kLongestStore);
  if (row.raised_by == RaisedBy::kStoreToDouble) {
    EXPECT_TRUE(ends_with_store_to_double(before));
  } else {
    EXPECT_TRUE(before.ends_with(operation_code(row.raised_by)));
  }
}

INSTANTIATE_TEST_SUITE_P(ArithmeticFaults, FaultPlaceTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<PlacedFault>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace mixcalc::e2e
