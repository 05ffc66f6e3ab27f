// The texts that mixcalc writes, byte for byte.
#ifndef MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
#define MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dialogue/dialogue_texts.h"
#include "tests/support/report_text.h"

namespace mixcalc::e2e {

// The prompts as a file or a pipe receives them: the dialogue's own bytes, in code page 1251.
inline constexpr std::string_view kFirstPrompt = dialogue::kFirstPrompt;
inline constexpr std::string_view kSecondPrompt = dialogue::kSecondPrompt;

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
// `module` names another.
::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module = {});

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_EXPECTED_TEXTS_H_
