// Faults under WASI, which has no signals: a fault the program raises itself goes straight to the
// installed handler, and a trap of the engine (an access outside linear memory, an exhausted
// stack) ends the instance before any handler could run.
#include "platform/faults.h"
#include "platform/platform.h"

namespace mixcalc::platform {
namespace {

FaultHandler installed_handler = nullptr;

}  // namespace

// No signal answers a write here.
void faults::note_failed_write(int) {}

// A write past a limit fails here by itself.
void fail_writes_past_size_limit() {}

// Nothing to install: the handler only receives the faults that the program raises itself.
void install_fault_handler(FaultHandler handler) { installed_handler = handler; }

void remove_fault_handler() { installed_handler = nullptr; }

// Reported on the program's own stack: an engine keeps no reserve stack to switch to, and a
// stack too short for the report ends the instance with a trap instead.
void raise_fault(const FaultRecord& fault) {
  if (installed_handler != nullptr) installed_handler(fault);
  exit_process(1);
}

}  // namespace mixcalc::platform
