// The code pages on Linux and WASI, where there are none to set: a terminal takes typed bytes as
// they are, and the output code page is recorded for the terminal's conversion (terminal.cc).
#include "platform/code_pages.h"

#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

#if defined(MIXCALC_COVERAGE)
extern "C" void __gcov_dump();
#endif

namespace mixcalc::platform {
namespace {

std::uint32_t recorded_output_code_page = 0;

}  // namespace

std::uint32_t code_pages::output_code_page() { return recorded_output_code_page; }

bool set_console_input_code_page(std::uint32_t) { return false; }

// Only recorded: whether standard output is a terminal is asked when it is bound.
bool set_console_output_code_page(std::uint32_t code_page) {
  recorded_output_code_page = code_page;
  return true;
}

void convert_ansi_to_oem(char*) {}

bool is_lead_byte(std::uint8_t) { return false; }

// As the terminal takes them; the system itself gives names no encoding.
bool file_names_are_utf8() { return true; }

// No console code page was changed, so none is put back.
void exit_process(int exit_code) {
#if defined(MIXCALC_COVERAGE)
  __gcov_dump();
#endif
  _exit(exit_code);
}

}  // namespace mixcalc::platform
