#include "expected_texts.h"

#include "program_under_test.h"
#include "run_program.h"

namespace mixcalc::e2e {

std::string both_prompts() { return std::string(kFirstPrompt) + std::string(kSecondPrompt); }

std::string answer_line(std::string_view volume, std::string_view temperature) {
  return "v= " + std::string(volume) + "; t= " + std::string(temperature) + "\r\n";
}

::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module) {
  return testing::is_report(error, error_class, message_line,
                            module.empty() ? program_under_test().module : module);
}

}  // namespace mixcalc::e2e
