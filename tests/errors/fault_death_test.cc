// Faults of the process, caught by the real platform layer and reported by the real handler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "arithmetic/extended.h"
#include "errors/error_termination.h"
#include "errors/run.h"
#include "platform/platform.h"
#include "tests/support/processor_faults.h"

namespace mixcalc::errors {
namespace {

// The report's first line for `class_name`, with whatever module and offset, and its message.
std::string report_pattern(const std::string& class_name, const std::string& message) {
  return "^Exception " + class_name + " in module [^ ]+ at [0-9A-F]{8}\\.\r\n" + message +
         "\r\n\r\n$";
}

volatile int recursion_limit = 1 << 30;
volatile std::uintptr_t bad_read_address = 0x10;
volatile std::uintptr_t bad_write_address = 0x20;
// More memory than the address space can hold: 64 TiB, or 3.75 GiB for a 32-bit process.
constexpr std::size_t kBeyondAddressSpace = sizeof(std::size_t) == 8
                                                ? static_cast<std::size_t>(std::uint64_t{1} << 46)
                                                : static_cast<std::size_t>(0xF0000000u);

// A new-expression whose block is never used may be left out by the optimiser (clang does so), and
// then nothing fails: the block escapes through a volatile pointer instead.
char* volatile escaped_block = nullptr;
void allocate_beyond_address_space() {
  const volatile std::size_t huge = kBeyondAddressSpace;
  escaped_block = new char[huge];
}

[[gnu::noinline]] int recurse(int depth) {
  if (depth > recursion_limit) return 0;
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

void read_bad_pointer() { static_cast<void>(*reinterpret_cast<volatile int*>(bad_read_address)); }
void write_bad_pointer() { *reinterpret_cast<volatile int*>(bad_write_address) = 1; }
void overflow_stack() { static_cast<void>(recurse(0)); }
// Read through volatiles, so that no operation is done at compile time.
volatile double zero_figure = 0;
volatile std::uint16_t exponent_of_2_to_1400 = arithmetic::kExtendedExponentBias + 1400;
void divide_zero_by_zero() {
  const arithmetic::Extended zero = arithmetic::Extended::from_double(zero_figure);
  arithmetic::store_double(zero / zero);
}
void divide_one_by_zero() {
  const arithmetic::Extended zero = arithmetic::Extended::from_double(zero_figure);
  arithmetic::store_double(arithmetic::Extended::from_uint64(1) / zero);
}
// Each result left unused, where an optimiser would drop an operation whose instructions it
// chose: the fault must come all the same.
volatile std::uint64_t signalling_nan_figure = 0x7FF0000000000001;
void widen_signalling_nan() {
  static_cast<void>(arithmetic::Extended::from_double(
      std::bit_cast<double>(static_cast<std::uint64_t>(signalling_nan_figure))));
}
void order_quiet_nan() {
  const arithmetic::Extended zero = arithmetic::Extended::from_double(zero_figure);
  const arithmetic::Extended nan = arithmetic::Extended::from_bits(
      {arithmetic::kExtendedIntegerBit | (arithmetic::kExtendedIntegerBit >> 1),
       arithmetic::kExtendedExponentMask});
  static_cast<void>(nan < zero);
}
void round_signalling_nan() {
  static_cast<void>(arithmetic::round_to_integer(arithmetic::Extended::from_bits(
      {arithmetic::kExtendedIntegerBit | 1, arithmetic::kExtendedExponentMask})));
}
void store_too_large() {
  arithmetic::store_double(
      arithmetic::Extended::from_bits({arithmetic::kExtendedIntegerBit, exponent_of_2_to_1400}));
}

// An address as the report shows it: at least eight hex digits.
std::string hex_address(std::uintptr_t address) {
  char text[2 * sizeof address + 1];
  std::snprintf(text, sizeof text, "%08" PRIXPTR, address);
  return text;
}

// A bad access's address as the processor names it.
std::string accessed_address(std::uintptr_t address) {
  return hex_address(address & ~(testing::kFaultAddressGranule - 1));
}

struct FaultCase {
  const char* name;
  testing::ProcessorFault fault;
  const char* class_name;
  std::string message;
  int runtime_error;
};

const FaultCase kFaultCases[] = {
    {"read",
     {read_bad_pointer, nullptr},
     "EAccessViolation",
     "Access violation at address [0-9A-F]{8,} in module 'errors_fault_test'\\. "
     "Read of address " +
         accessed_address(0x10) + "\\.",
     216},
    {"write",
     {write_bad_pointer, nullptr},
     "EAccessViolation",
     "Access violation at address [0-9A-F]{8,} in module 'errors_fault_test'\\. "
     "Write of address " +
         accessed_address(0x20) + "\\.",
     216},
    {"stack", {overflow_stack, nullptr}, "EStackOverflow", "Stack overflow\\.", 202},
    {"integer_division", testing::kIntegerDivideByZero, "EDivByZero", "Division by zero\\.", 200},
    {"undefined_instruction", testing::kUndefinedInstruction, "EExternalException",
     "External exception C000001D\\.", 255},
    {"privileged_instruction", testing::kPrivilegedInstruction, "EPrivilege",
     "Privileged instruction\\.", 218},
    {"zero_by_zero",
     {divide_zero_by_zero, nullptr},
     "EInvalidOp",
     "Invalid floating point operation\\.",
     207},
    {"one_by_zero",
     {divide_one_by_zero, nullptr},
     "EZeroDivide",
     "Floating point division by zero\\.",
     200},
    {"store", {store_too_large, nullptr}, "EOverflow", "Floating point overflow\\.", 205},
    {"widen_signalling_nan",
     {widen_signalling_nan, nullptr},
     "EInvalidOp",
     "Invalid floating point operation\\.",
     207},
    {"order_quiet_nan",
     {order_quiet_nan, nullptr},
     "EInvalidOp",
     "Invalid floating point operation\\.",
     207},
    {"round_signalling_nan",
     {round_signalling_nan, nullptr},
     "EInvalidOp",
     "Invalid floating point operation\\.",
     207},
};

// Names the row in test output, where the whole struct would show as bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class EachFaultDeathTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    if (GetParam().fault.unavailable != nullptr) GTEST_SKIP() << GetParam().fault.unavailable;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_P(EachFaultDeathTest, IsReportedWithItsClassAndMessage) {
  const FaultCase& c = GetParam();
  EXPECT_EXIT(
      {
        start_run();
        c.fault.raise();
      },
      ::testing::ExitedWithCode(1), report_pattern(c.class_name, c.message));
}

// Before set-up the shorter runtime error line stands in for the report, on standard output.
TEST_P(EachFaultDeathTest, BeforeSetUpGivesTheRuntimeErrorLine) {
  const FaultCase& c = GetParam();
  EXPECT_EXIT(
      {
        dup2(2, 1);  // so that the death test sees standard output
        platform::install_fault_handler(handle_fault);
        arithmetic::Extended::reset_unit();
        c.fault.raise();
      },
      ::testing::ExitedWithCode(c.runtime_error),
      "^Runtime error " + std::to_string(c.runtime_error) + " at [0-9A-F]{8}\r\n$");
}

INSTANTIATE_TEST_SUITE_P(Faults, EachFaultDeathTest, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.name);
                         });

// The report names the faulting instruction itself, read from the signal's context: its module
// offset in the first line and, for an access violation, its address in the message.
struct PlacedFault {
  const char* name;
  void (*raise)();
  const char* place;  // the faulting instruction
  const char* class_name;
  std::string message_before;  // the message up to the instruction's address
  std::string message_after;
};

void read_through_load() {
  static_cast<void>(mixcalc_read_int(reinterpret_cast<const volatile int*>(bad_read_address)));
}

const PlacedFault kPlacedFaults[] = {
    {"read", read_through_load, mixcalc_read_int_load, "EAccessViolation",
     "Access violation at address ",
     " in module 'errors_fault_test'. Read of address " + accessed_address(0x10) + "."},
    {"undefined_instruction", mixcalc_run_undefined, mixcalc_undefined_place, "EExternalException",
     "External exception C000001D.", ""},
};

void PrintTo(const PlacedFault& c, std::ostream* out) { *out << c.name; }

// Matches `text` exactly.
std::string literal_pattern(const std::string& text) {
  std::string pattern = "^";
  for (const char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

// Forked without a new start, so that the child's code lies where the parent's does.
class PlacedFaultDeathTest : public ::testing::TestWithParam<PlacedFault> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_P(PlacedFaultDeathTest, IsReportedAtTheFaultingInstruction) {
  const PlacedFault& c = GetParam();
  const auto place = reinterpret_cast<std::uintptr_t>(c.place);
  char path[platform::kPathCapacity];
  std::uintptr_t base = 0;
  ASSERT_TRUE(platform::find_module(place, &base, path, sizeof path));
  const std::string message = c.message_after.empty()
                                  ? c.message_before
                                  : c.message_before + hex_address(place) + c.message_after;
  const std::string report = std::string("Exception ") + c.class_name +
                             " in module errors_fault_test at " + hex_address(place - base) +
                             ".\r\n" + message + "\r\n\r\n";
  EXPECT_EXIT(
      {
        start_run();
        c.raise();
      },
      ::testing::ExitedWithCode(1), literal_pattern(report));
}

INSTANTIATE_TEST_SUITE_P(Faults, PlacedFaultDeathTest, ::testing::ValuesIn(kPlacedFaults),
                         [](const ::testing::TestParamInfo<PlacedFault>& info) {
                           return std::string(info.param.name);
                         });

// GCC names the address sanitizer with a macro, clang 14 only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(FaultDeathTest, FailedAllocationIsOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reports a huge allocation itself";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        start_run();
        allocate_beyond_address_space();
      },
      ::testing::ExitedWithCode(1), report_pattern("EOutOfMemory", "Out of memory\\."));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        allocate_beyond_address_space();
      },
      ::testing::ExitedWithCode(203), "^Runtime error 203 at [0-9A-F]{8}\r\n$");
}

TEST(FaultDeathTest, ControlWordIsLoadedAtStart) {
#if MIXCALC_SOFT_FLOAT
  GTEST_SKIP() << "the software unit has no control word: its traps are fixed";
#else
  EXPECT_EXIT(
      {
        start_run();
        const std::uint16_t word = arithmetic::read_x87_control_word();
        // Bit 6 is reserved and reads back as 1 on some processors.
        _exit((word & ~0x40) == arithmetic::kControlWord ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace mixcalc::errors
