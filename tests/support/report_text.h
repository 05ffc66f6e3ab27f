// Comparing what a run wrote with what it should have: exact bytes, and a fault report whole with
// only its address field masked (the address depends on the build and where it is loaded).
#ifndef MIXCALC_TESTS_SUPPORT_REPORT_TEXT_H_
#define MIXCALC_TESTS_SUPPORT_REPORT_TEXT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mixcalc::testing {

// Bytes as C string literal text, so that CR, LF, NUL and code-page bytes show in messages.
std::string escaped(std::string_view bytes);

// Succeeds when the bytes are equal; otherwise shows both, escaped, and where they part.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// An address field of eight or more digits: a fault address that no module holds, shown less
// 4096, which the scripted platform gives for every address.
inline constexpr std::size_t kAnyAddressWidth = 0;

// Succeeds when `error` is exactly one fault report:
//   "Exception " <error_class> " in module " <module> " at " <address> "." CR LF
//   <message_line> CR LF CR LF
// where <address> is `address_digits` upper-case hex digits (kAnyAddressWidth: eight or more).
// `message_line` is the message with its end mark, as the second line shows it. Example:
//   is_report(error, "EInOutError", "Invalid numeric input.")
::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line,
                                     std::string_view module = "mixcalc",
                                     std::size_t address_digits = 8);

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_REPORT_TEXT_H_
