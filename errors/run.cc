#include "errors/run.h"

#include "arithmetic/extended.h"
#include "console/input_stream.h"
#include "console/output_stream.h"
#include "errors/error_termination.h"
#include "platform/platform.h"

namespace mixcalc::errors {
namespace {

bool ending = false;

}  // namespace

void start_run() {
  platform::install_fault_handler(handle_fault);
  arithmetic::Extended::reset_unit();
  set_up_error_handling();
}

void end_run(int exit_code) {
  tear_down_error_handling();
  // A fault while closing ends here again; the close is not tried twice.
  if (!ending) {
    ending = true;
    console::standard_output().close();
    console::standard_input().close();
    ending = false;
  }
  platform::remove_fault_handler();
  platform::exit_process(exit_code);
}

}  // namespace mixcalc::errors
