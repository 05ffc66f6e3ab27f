// The I/O status: the one place where the console streams record their faults. Stream operations
// only set it; the check after each statement of the dialogue turns a code into a fault.
#ifndef MIXCALC_CONSOLE_IO_STATUS_H_
#define MIXCALC_CONSOLE_IO_STATUS_H_

#include <cstdint>

namespace mixcalc::console {

inline constexpr std::int32_t kStatusInputNotBound = 104;
inline constexpr std::int32_t kStatusOutputNotBound = 105;
inline constexpr std::int32_t kStatusInvalidNumericInput = 106;

// Writes `code` over any code pending.
void set_io_status(std::int32_t code);

// The pending code, unchanged.
std::int32_t peek_io_status();

// The pending code; the status is 0 afterwards.
std::int32_t take_io_status();

// Returns when no code is pending; otherwise raises an input/output fault whose address is the
// place this check returns to, leaving the code pending for the handler to take.
void check_io_status();

}  // namespace mixcalc::console

#endif  // MIXCALC_CONSOLE_IO_STATUS_H_
