// The Windows test programs whose every test needs what Wine cannot give on an emulated
// processor: hardware faults met as Windows meets them, and Windows child processes (they hang on
// their pipes or bring the emulator down). The CI step that runs the Windows builds asks the
// processor under Wine whether it raises unmasked x87 exceptions (x87_trap_probe) and, where it
// does not, sets MIXCALC_NO_X87_TRAPS=1. Such a program then runs no test and ends with
// kSkippedExit, which CTest shows as skipped. The skip is the program's, not GoogleTest's: on such
// a processor GoogleTest's first skip starts a watcher thread under Wine, which brings the
// emulator down.
#ifndef MIXCALC_TESTS_WIN32_EMULATED_PROCESSOR_H_
#define MIXCALC_TESTS_WIN32_EMULATED_PROCESSOR_H_

namespace win32_test {

inline constexpr int kSkippedExit = 77;

// Whether MIXCALC_NO_X87_TRAPS says the processor is emulated: unset or 0 is a real one, 1 an
// emulated one; any other value ends the program with one line saying so, rather than count as
// either.
bool on_emulated_processor();

// True, once the reason is printed, where the program must run no test.
bool skipped_on_emulated_processor();

}  // namespace win32_test

#endif  // MIXCALC_TESTS_WIN32_EMULATED_PROCESSOR_H_
