// Faults of the process reach the installed handler with the record the system gives. Each case
// runs in a child process (a death test); the handler there prints the record on standard error
// and ends with exit code 3, so a death by the system's own handling cannot pass. The faults of
// the processor are built, with MIXCALC_HARDWARE_FAULT_TESTS=1, into a program of their own that
// only a real processor runs (emulated_processor.h); the other cases, without it, run everywhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "arithmetic/x87.h"
#include "platform/fault_codes.h"
#include "platform/platform.h"
#include "tests/win32/win32_test_support.h"

namespace mixcalc::platform {
namespace {

constexpr int kHandledExit = 3;

// Appends `value` as upper-case hexadecimal without leading zeros.
char* append_hex(char* out, std::uintptr_t value) {
  char digits[2 * sizeof value];
  int n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* append_text(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

// Prints "code=C0000005 info=2:0,10 module=own" (or module=other / module=none) and ends the
// process. It uses no heap and no C runtime output, as the real handler must not.
void print_fault(const FaultRecord& fault) {
  char line[160];
  char* out = append_text(line, "code=");
  out = append_hex(out, fault.code);
  out = append_text(out, " info=");
  out = append_hex(out, fault.info_count);
  out = append_text(out, ":");
  for (std::uint32_t i = 0; i < fault.info_count && i < 2; ++i) {
    if (i > 0) out = append_text(out, ",");
    out = append_hex(out, fault.info[i]);
  }
  std::uintptr_t base = 0;
  char path[MAX_PATH + 1];
  const bool found = find_module(fault.address, &base, path, sizeof path);
  out = append_text(out, " module=");
  out = append_text(out, !found ? "none"
                         : base == reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))
                             ? "own"
                             : "other");
  out = append_text(out, " address=");
  out = append_hex(out, fault.address);
  out = append_text(out, "\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(out - line), &written,
            nullptr);
  ExitProcess(kHandledExit);
}

// Uses a good part of the stack on purpose: after a stack overflow only the reserve is left.
[[maybe_unused]] void print_fault_with_deep_frame(const FaultRecord& fault) {
  volatile char scratch[16 * 1024];
  for (std::size_t i = 0; i < sizeof scratch; i += 512) scratch[i] = static_cast<char>(i);
  print_fault(fault);
}

volatile std::uintptr_t low_address_base = 0;

[[gnu::noinline]] void read_low_address() {
  volatile int* p = reinterpret_cast<volatile int*>(low_address_base + 0x10);
  (void)*p;
}

[[gnu::noinline]] void write_low_address() {
  volatile int* p = reinterpret_cast<volatile int*>(low_address_base + 0x20);
  *p = 1;
}

[[gnu::noinline]] void divide_integer_by_zero() {
  volatile int zero = 0;
  volatile int quotient = 7 / zero;
  (void)quotient;
}

using win32_test::overflow_stack;

[[maybe_unused]] void raise_unlisted_code() {
  const ULONG_PTR info[5] = {0x71, 0x72, 0x73, 0x74, 0x75};
  RaiseException(0xE0001234, 0, 5, info);
}

volatile long double x87_zero = 0.0L;
volatile long double x87_one = 1.0L;
volatile long double x87_huge = 1e4000L;

void x87_divide_by_zero() {
  arithmetic::reset_x87(arithmetic::kControlWord);
  (void)arithmetic::x87_store_double(x87_one / x87_zero);
}

void x87_zero_by_zero() {
  arithmetic::reset_x87(arithmetic::kControlWord);
  (void)arithmetic::x87_store_double(x87_zero / x87_zero);
}

void x87_store_overflow() {
  arithmetic::reset_x87(arithmetic::kControlWord);
  (void)arithmetic::x87_store_double(x87_huge);
}

using Trigger = void (*)();

struct FaultCase {
  const char* name;
  Trigger trigger;
  const char* expected;  // gtest's simple regular expression on standard error
};

// Access violations carry the access and the address accessed; the other faults of the processor
// carry no information words; a raised code keeps at most two of its words.
[[maybe_unused]] const FaultCase kFaultCases[] = {
    {"read of address 0x10", read_low_address, "code=C0000005 info=2:0,10 module=own"},
    {"write to address 0x20", write_low_address, "code=C0000005 info=2:1,20 module=own"},
    {"integer division by zero", divide_integer_by_zero, "code=C0000094 info=0: module=own"},
    {"x87 division by zero", x87_divide_by_zero, "code=C000008E .*module=own"},
    {"x87 invalid operation", x87_zero_by_zero, "code=C0000090 .*module=own"},
    {"x87 overflow on storing a double", x87_store_overflow, "code=C0000091 .*module=own"},
    {"unlisted code raised on purpose", raise_unlisted_code,
     "code=E0001234 info=2:71,72 module=other"},
};

#if MIXCALC_HARDWARE_FAULT_TESTS
TEST(FaultHandlerWin32DeathTest, HandlerGetsTheSystemRecord) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          install_fault_handler(print_fault);
          c.trigger();
        },
        ::testing::ExitedWithCode(kHandledExit), c.expected);
  }
}

TEST(FaultHandlerWin32DeathTest, StackOverflowLeavesTheHandlerRoomToReport) {
  EXPECT_EXIT(
      {
        install_fault_handler(print_fault_with_deep_frame);
        overflow_stack();
      },
      ::testing::ExitedWithCode(kHandledExit), "code=C00000FD .*module=own");
}

TEST(FaultHandlerWin32DeathTest, AfterRemovalFaultsNoLongerReachTheHandler) {
  EXPECT_EXIT(
      {
        install_fault_handler(print_fault);
        remove_fault_handler();
        raise_unlisted_code();
      },
      ::testing::ExitedWithCode(static_cast<int>(0xE0001234)), "");
}

#else

TEST(FaultHandlerWin32DeathTest, RaisedFaultGoesToTheHandlerAsGiven) {
  const FaultRecord fault{kFaultInOut, 0x1A2B3C, 2, {0x68, 0x0}};
  EXPECT_EXIT(
      {
        install_fault_handler(print_fault);
        raise_fault(fault);
      },
      ::testing::ExitedWithCode(kHandledExit),
      "code=E0494F45 info=2:68,0 module=none address=1A2B3C");
}

TEST(FaultHandlerWin32DeathTest, RaisedFaultWithoutHandlerEndsLikeAnUnhandledException) {
  const FaultRecord fault{0xE0001234, 0x1A2B3C, 0, {}};
  // The system ends the process with the exception code as its exit code.
  EXPECT_EXIT(raise_fault(fault), ::testing::ExitedWithCode(static_cast<int>(0xE0001234)), "");
}

TEST(FaultHandlerWin32, RemovalPutsBackThePreviousFilter) {
  const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(before);
  install_fault_handler(print_fault);
  const LPTOP_LEVEL_EXCEPTION_FILTER installed = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(installed);
  EXPECT_NE(installed, nullptr);
  EXPECT_NE(installed, before);
  remove_fault_handler();
  EXPECT_EQ(SetUnhandledExceptionFilter(before), before);
}

#endif

}  // namespace
}  // namespace mixcalc::platform
