// The texts that mixcalc writes, byte for byte, and a check of its fault report.
#ifndef MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
#define MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mixcalc::e2e {

// "Введите объем и температуру 1й жидкости: " and the same with 2, in code page 1251: what a
// file or a pipe receives.
inline constexpr std::string_view kFirstPrompt =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 \xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3"
    "\xF0\xF3 1\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
inline constexpr std::string_view kSecondPrompt =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 \xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3"
    "\xF0\xF3 2\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
static_assert(kFirstPrompt.size() == 41 && kSecondPrompt.size() == 41);

// The prompts as a terminal receives them: the same characters in UTF-8, which is how a Linux
// terminal shows them. Nothing else the program writes differs between a terminal and a file.
inline constexpr std::string_view kTerminalFirstPrompt =
    "Введите объем и температуру 1й жидкости: ";
inline constexpr std::string_view kTerminalSecondPrompt =
    "Введите объем и температуру 2й жидкости: ";
static_assert(kTerminalFirstPrompt.size() == 74 && kTerminalSecondPrompt.size() == 74);

// Both prompts, as a file or pipe holds them once the second one has been written.
std::string both_prompts();

// The answer line with its CR LF, from the two figures' texts: answer_line("5.00", "50.00").
std::string answer_line(std::string_view volume, std::string_view temperature);

// Succeeds when `error` is exactly one fault report:
//   "Exception " <error_class> " in module " <module> " at " <8 upper-case hex digits> "." CR LF
//   <message_line> CR LF CR LF
// `message_line` is the message with its end mark, as the second line shows it. The address
// depends on the build, so only its form is checked.
::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line,
                                     std::string_view module = "mixcalc");

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
