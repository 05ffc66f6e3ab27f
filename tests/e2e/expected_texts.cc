#include "expected_texts.h"

#include "run_program.h"

namespace mixcalc::e2e {

std::string both_prompts() { return std::string(kFirstPrompt) + std::string(kSecondPrompt); }

std::string answer_line(std::string_view volume, std::string_view temperature) {
  return dialogue::kVolumeLabel + std::string(volume) + dialogue::kTemperatureLabel +
         std::string(temperature) + "\r\n";
}

::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module) {
  const std::string head =
      "Exception " + std::string(error_class) + " in module " + std::string(module) + " at ";
  const std::string tail = ".\r\n" + std::string(message_line) + "\r\n\r\n";
  constexpr std::size_t kAddressDigits = 8;
  auto failure = [&] {
    return ::testing::AssertionFailure()
           << "standard error is " << escaped(error) << "\n  expected "
           << escaped(head + "XXXXXXXX" + tail) << " with XXXXXXXX upper-case hex digits";
  };
  if (error.size() != head.size() + kAddressDigits + tail.size() || !error.starts_with(head) ||
      !error.ends_with(tail)) {
    return failure();
  }
  for (char digit : error.substr(head.size(), kAddressDigits)) {
    if (!((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'))) return failure();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mixcalc::e2e
