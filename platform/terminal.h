// The terminal's conversion on Linux and WASI: a terminal shows UTF-8, so the bytes of a code page
// written to standard output there go out converted. Internal to the platform layer.
#ifndef MIXCALC_PLATFORM_TERMINAL_H_
#define MIXCALC_PLATFORM_TERMINAL_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::platform::terminal {

// True when bytes written to `fd` must be converted: it is standard output, bound at a terminal,
// and the output code page is the Cyrillic one.
bool converts(int fd);

// Writes `size` bytes of the Cyrillic code page to `fd` as UTF-8; 0 or a code, as write gives it.
std::int32_t write_converted(int fd, const std::uint8_t* bytes, std::size_t size);

}  // namespace mixcalc::platform::terminal

#endif  // MIXCALC_PLATFORM_TERMINAL_H_
