// A fault inside a shared library: the report names the library and the fault's offset in it,
// and so does the access violation's message.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "errors/error_termination.h"
#include "errors/run.h"
#include "platform/platform.h"

extern "C" int mixcalc_read_in_library(const volatile int* address);

namespace mixcalc::errors {
namespace {

constexpr char kLibraryName[] = "libmixcalc_fault_module.so";

std::string hex_digits(std::uintptr_t value, int least_digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", least_digits, static_cast<unsigned long long>(value));
  return text;
}

// A regular expression that matches `text` and nothing else.
std::string exactly(const std::string& text) {
  std::string pattern = "^";
  for (const char c : text) {
    if (c == '.' || c == '(' || c == ')' || c == '[' || c == ']' || c == '*' || c == '+' ||
        c == '?' || c == '\\' || c == '^' || c == '$' || c == '{' || c == '}' || c == '|') {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern + "$";
}

TEST(LibraryFaultDeathTest, TheReportNamesTheLibraryAndTheOffsetInIt) {
  // The child must have the library where this process has it: forked, not started anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  Dl_info library{};
  const auto function = reinterpret_cast<std::uintptr_t>(&mixcalc_read_in_library);
  ASSERT_NE(dladdr(reinterpret_cast<void*>(function), &library), 0);
  const auto base = reinterpret_cast<std::uintptr_t>(library.dli_fbase);
  ASSERT_LT(base, function);
  const std::string report = std::string("Exception EAccessViolation in module ") + kLibraryName +
                             " at " + hex_digits(function - base, 8) +
                             ".\r\nAccess violation at address " + hex_digits(function, 8) +
                             " in module '" + kLibraryName + "'. Read of address 00000010.\r\n\r\n";
  EXPECT_EXIT(
      {
        start_run();
        mixcalc_read_in_library(reinterpret_cast<const volatile int*>(0x10));
      },
      ::testing::ExitedWithCode(1), exactly(report));
  // Before set-up the runtime error line shows the fault address itself.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        platform::install_fault_handler(handle_fault);
        mixcalc_read_in_library(reinterpret_cast<const volatile int*>(0x10));
      },
      ::testing::ExitedWithCode(216),
      exactly("Runtime error 216 at " + hex_digits(function & 0xFFFFFFFF, 8) + "\r\n"));
}

}  // namespace
}  // namespace mixcalc::errors
