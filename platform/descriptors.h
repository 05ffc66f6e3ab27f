// What the descriptor code that Linux and WASI share (descriptors.cc) asks of each system's own
// file (descriptors-posix.cc, descriptors-wasi.cc), and what it gives the terminal's conversion
// (terminal.cc). Internal to the platform layer.
#ifndef MIXCALC_PLATFORM_DESCRIPTORS_H_
#define MIXCALC_PLATFORM_DESCRIPTORS_H_

#include <cstddef>
#include <cstdint>

#include "platform/system_error_codes.h"

namespace mixcalc::platform::descriptors {

// Writes all `size` bytes as platform::write does, without the terminal's conversion.
std::int32_t write_all(int fd, const std::uint8_t* bytes, std::size_t size);

// Each system's own: the file type.

// True when `fd` is an open descriptor.
bool is_open(int fd);

// True when `fd` is a regular file, the one kind whose read position can be moved back.
bool is_regular_file(int fd);

// The error number that a read of `fd` failing with `error` stands for, where the system's own
// says less than Linux's would.
int error_of_failed_read(int fd, int error);

// Each system's own: the error translation.

// The code that the I/O status holds for `error` from a `transfer`, as on Linux.
std::int32_t code_of_error(int error, Transfer transfer);

// An error number that `code` stands for, to describe it in the system's words.
int error_of_code(std::int32_t code);

// The system's text for `error`: in `scratch` (`size` bytes) or a text of its own.
const char* text_of_error(int error, char* scratch, std::size_t size);

}  // namespace mixcalc::platform::descriptors

#endif  // MIXCALC_PLATFORM_DESCRIPTORS_H_
