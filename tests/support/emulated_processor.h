// What a test cannot have on an emulated processor. The CI step that runs the Windows builds asks
// the processor under Wine whether it raises unmasked x87 exceptions (tests/win32/x87_trap_probe)
// and, where it does not, sets MIXCALC_NO_X87_TRAPS=1: the processor is then qemu's user-mode
// emulator, under which Wine also meets access violations and stack overflows otherwise than
// Windows does, and a Windows child process hangs on its pipes or brings the emulator down.
#ifndef MIXCALC_TESTS_SUPPORT_EMULATED_PROCESSOR_H_
#define MIXCALC_TESTS_SUPPORT_EMULATED_PROCESSOR_H_

#include <cstdlib>
#include <cstring>

namespace mixcalc::testing {

inline bool on_emulated_processor() {
  const char* value = std::getenv("MIXCALC_NO_X87_TRAPS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

inline constexpr const char* kNeedsHardwareFaults =
    "MIXCALC_NO_X87_TRAPS=1: on an emulated processor Wine does not meet hardware faults, nor a "
    "fault after its handler's removal, as Windows does";
inline constexpr const char* kNeedsChildProcesses =
    "MIXCALC_NO_X87_TRAPS=1: on an emulated processor a Windows child process hangs on its pipes "
    "or brings the emulator down; the shared end-to-end tables run this program instead";

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_EMULATED_PROCESSOR_H_
