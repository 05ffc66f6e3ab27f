// The one place where every fault ends the run: the top-level handler and the report.
#ifndef MIXCALC_ERRORS_ERROR_TERMINATION_H_
#define MIXCALC_ERRORS_ERROR_TERMINATION_H_

#include <cstdint>

#include "errors/error_kinds.h"
#include "platform/platform.h"

namespace mixcalc::errors {

// The top-level fault handler: reports the fault on standard error (a runtime error line on
// standard output while error handling is not set up) and ends the run with exit code 1.
[[noreturn]] void handle_fault(const platform::FaultRecord& fault);

// Raises the out-of-memory or invalid-pointer error, made in advance, at `address`.
[[noreturn]] void raise_error_of_kind(ErrorKind kind, std::uintptr_t address);

// Set-up and tear-down of error handling alone, for tests that need one state or the other.
void set_up_error_handling();
void tear_down_error_handling();

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_ERROR_TERMINATION_H_
