#include "expected_texts.h"

#include "run_program.h"

namespace mixcalc::e2e {

std::string both_prompts() { return std::string(kFirstPrompt) + std::string(kSecondPrompt); }

std::string answer_line(std::string_view volume, std::string_view temperature) {
  return dialogue::kVolumeLabel + std::string(volume) + dialogue::kTemperatureLabel +
         std::string(temperature) + "\r\n";
}

}  // namespace mixcalc::e2e
