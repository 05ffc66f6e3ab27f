// The code pages on Linux and WASI, which have none of their own: the program's choice is only
// recorded, for the terminal's conversion. Internal to the platform layer.
#ifndef MIXCALC_PLATFORM_CODE_PAGES_H_
#define MIXCALC_PLATFORM_CODE_PAGES_H_

#include <cstdint>

namespace mixcalc::platform::code_pages {

// The code page that set_console_output_code_page recorded last; 0 before any.
std::uint32_t output_code_page();

}  // namespace mixcalc::platform::code_pages

#endif  // MIXCALC_PLATFORM_CODE_PAGES_H_
