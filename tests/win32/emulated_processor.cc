/*
 * Turns the environment variable MIXCALC_NO_X87_TRAPS into a yes or no, read afresh at each call;
 * the skip check asks through the same function, so a malformed value ends the program there too.
 */
#include "tests/win32/emulated_processor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32_test {

bool on_emulated_processor() {
  const char* value = std::getenv("MIXCALC_NO_X87_TRAPS");
  if (value == nullptr || std::strcmp(value, "0") == 0) return false;
  if (std::strcmp(value, "1") == 0) return true;
  std::fprintf(stderr, "MIXCALC_NO_X87_TRAPS is %s, where 0 or 1 is meant\n", value);
  // Differs from kSkippedExit, so a mistyped setting cannot pass as a skip.
  std::exit(2);
}

bool skipped_on_emulated_processor() {
  if (!on_emulated_processor()) return false;
  std::printf(
      "Skipped: MIXCALC_NO_X87_TRAPS=1: the processor is emulated, and every test here needs a "
      "hardware fault or a Windows child process as Windows gives them\n");
  return true;
}

}  // namespace win32_test
