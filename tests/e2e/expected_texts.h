// The texts that mixcalc writes around its figures, byte for byte. They are written out here, not
// taken from the program's own constants, so that a wrong byte in the program fails the tests.
#ifndef MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
#define MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/report_text.h"

namespace mixcalc::e2e {

// The prompts as a file or a pipe receives them, in code page 1251:
// "Введите объем и температуру 1й жидкости: " and the same with 2й.
inline constexpr std::string_view kFirstPrompt =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 "
    "\xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xF3 1\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
inline constexpr std::string_view kSecondPrompt =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 "
    "\xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xF3 2\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
static_assert(kFirstPrompt.size() == 41 && kSecondPrompt.size() == 41);

// The prompts as a terminal receives them: the same characters in UTF-8, which is how a Linux
// terminal shows them. Nothing else the program writes differs between a terminal and a file.
inline constexpr std::string_view kTerminalFirstPrompt =
    "Введите объем и температуру 1й жидкости: ";
inline constexpr std::string_view kTerminalSecondPrompt =
    "Введите объем и температуру 2й жидкости: ";
static_assert(kTerminalFirstPrompt.size() == 74 && kTerminalSecondPrompt.size() == 74);

// The input of the typical dialogue, whose answer is answer_line("5.00", "50.00").
inline constexpr char kTypicalRun[] = "2 20\r\n3 70\r\n\r\n";

// Both prompts, as a file or pipe holds them once the second one has been written.
std::string both_prompts();

// The answer line with its CR LF, from the two figures' texts: answer_line("5.00", "50.00").
std::string answer_line(std::string_view volume, std::string_view temperature);

// A fault report (testing::is_report) whose module field is the program under test's own, unless
// `module` names another. Against a Windows program the address of an arithmetic fault is held
// too: not 0, or 0 where MIXCALC_NO_X87_FAULT_ADDRESS=1 (program_under_test.h).
::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module = {});

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
