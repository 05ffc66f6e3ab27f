#include "console/io_status.h"

#include <cstdint>

#include "platform/fault_codes.h"
#include "platform/fault_place.h"
#include "platform/platform.h"

namespace mixcalc::console {
namespace {

thread_local std::int32_t io_status = 0;

}  // namespace

void set_io_status(std::int32_t code) { io_status = code; }

std::int32_t peek_io_status() { return io_status; }

std::int32_t take_io_status() {
  const std::int32_t code = io_status;
  io_status = 0;
  return code;
}

// Kept out of line so that its return address names the statement that is checked.
[[gnu::noinline]] void check_io_status() {
  if (io_status == 0) return;
  platform::FaultRecord fault{};
  fault.code = platform::kFaultInOut;
  fault.address = platform::raised_fault_address();
  platform::raise_fault(fault);
}

}  // namespace mixcalc::console
