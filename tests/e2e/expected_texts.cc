/*
 * Builds the texts that the end-to-end tests expect and judges fault reports. A report first
 * passes the shared check in testing::is_report; only an arithmetic fault of a Windows program
 * then has its address checked as well. The settings in program_under_test() decide whether that
 * address must be zero or not.
 */
#include "expected_texts.h"

#include <cstdint>
#include <iostream>
#include <optional>

#include "program_code.h"
#include "program_under_test.h"
#include "run_program.h"

namespace mixcalc::e2e {

std::string both_prompts() { return std::string(kFirstPrompt) + std::string(kSecondPrompt); }

std::string answer_line(std::string_view volume, std::string_view temperature) {
  return "v= " + std::string(volume) + "; t= " + std::string(temperature) + "\r\n";
}

::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module) {
  ::testing::AssertionResult report = testing::is_report(
      error, error_class, message_line, module.empty() ? program_under_test().module : module);
  const ProgramUnderTest& program = program_under_test();
  // A report that already failed keeps its own explanation, and its address is not looked at.
  if (!report || !program.windows || !is_arithmetic(error_class)) return report;
  // The fault is in the program's own code, whose offset in the module is never 0.
  const std::optional<std::uintptr_t> address = report_address(error);
  if (program.x87_fault_address) {
    if (address != 0U) return report;
    return ::testing::AssertionFailure() << "the address field is 00000000 in " << escaped(error);
  }
  if (address != 0U) {
    return ::testing::AssertionFailure()
           << "MIXCALC_NO_X87_FAULT_ADDRESS=1, yet the address field is not 00000000 in "
           << escaped(error);
  }
  // A zero address accepted here still leaves a line in the log, so the difference stays visible
  // in a passing run. Outside a running test there is no test info, and "?" stands for the name.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::cout << "[ DIFFERS  ] "
            << (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                : std::string("?"))
            << ": " << kNoX87FaultAddress << std::endl;
  return report;
}

}  // namespace mixcalc::e2e
