// The program that the end-to-end tests run: the Linux mixcalc they were built with, or the one
// that MIXCALC_E2E_PROGRAM names (another build's Linux program, started directly), or a Windows
// build through a Wine loader, or the WebAssembly build (a program ending in .wasm) through the
// WASI runner, both named in MIXCALC_E2E_LAUNCHER, so that all answer to the same tables and
// expected texts.
//
//   export MIXCALC_E2E_LAUNCHER=/usr/lib/wine/wine64
//   export MIXCALC_E2E_PROGRAM=$PWD/build-win64/mixcalc.exe
//   ctest --test-dir build -L tables
//
// A setting that cannot name a program to run (a launcher without a program, a program or
// launcher that does not exist or cannot be run, a variable set but empty) ends every test
// process at its start with one line that says so: a test never falls back to another program.
//
// MIXCALC_NO_X87_TRAPS=1 says that the processor under the launcher (an emulator) never
// raises an unmasked x87 exception, so runs that end in an arithmetic fault cannot be shown.
// MIXCALC_NO_X87_FAULT_ADDRESS=1 says that it raises them but leaves the x87's last-instruction
// pointer at 0 (qemu's system emulator), from which Wine takes an arithmetic fault's address: the
// report of a Windows program then gives address 00000000 (checked as such, and said), where
// Windows gives the fault's offset in the module (checked as not 0).
#ifndef MIXCALC_TESTS_E2E_PROGRAM_UNDER_TEST_H_
#define MIXCALC_TESTS_E2E_PROGRAM_UNDER_TEST_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace mixcalc::e2e {

struct ProgramUnderTest {
  // The launcher, when there is one, then the program.
  std::vector<std::string> command;
  // Variables the launcher needs ("WINEPREFIX=...", ...), added to every run's environment.
  std::vector<std::string> launcher_environment;
  // The module field of a report: the program file's name as the system gives it.
  std::string module;
  bool windows = false;
  bool wasi = false;
  bool x87_traps = true;
  bool x87_fault_address = true;
  // False when every plumbing of the tables has already run against the same platform code on
  // another processor (MIXCALC_E2E_ONE_PLUMBING=1): each row then runs through its first
  // plumbing only, which is what can differ between processors.
  bool every_plumbing = true;
};

// Read once from the environment of the test process.
const ProgramUnderTest& program_under_test();

// The program file itself, without its launcher.
const std::string& program_file();

// The tests of a file that puts the program through what only Linux has (signals, descriptors,
// resource limits, /proc, a pseudo-terminal): against a Windows build they skip with the reason.
class LinuxProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// Why a test runs against the Linux program only.
inline constexpr const char* kWaitNotSeenUnderNode =
    "under node the program's main thread waits in epoll_pwait, not in a read of standard input, "
    "so the check cannot see the program wait";
inline constexpr const char* kNodeOpensClosedHandles =
    "node opens /dev/null for a standard descriptor that is closed before it starts, so the WASI "
    "program never sees it closed";
inline constexpr const char* kLinuxOnlyNotUnderWasi =
    "signals, resource limits, /proc, odd descriptors and a pseudo-terminal reach a WASI program "
    "only through its runner, which hands it three descriptors and no signals";
inline constexpr const char* kWaitSeenOnLinuxOnly =
    "a program waiting for input is recognised by its own read system call; under Wine that read "
    "is made inside Wine's loader, which the check does not follow";
inline constexpr const char* kPlumbingRanElsewhere =
    "MIXCALC_E2E_ONE_PLUMBING=1: this plumbing has run against the same platform code on another "
    "processor; each row runs here through its table's first plumbing";
inline constexpr const char* kLinuxHandles =
    "closed descriptors, directories and devices are Linux's ways of failing a handle; the "
    "handles Windows hands over missing or unusable are in tests/win32/program_win32_test.cc";

// Whether `error_class` is one of an arithmetic fault, an x87 trap in this program.
bool is_arithmetic(std::string_view error_class);

// Whether the report of `error_class` can be shown: the arithmetic classes need a processor that
// raises unmasked x87 exceptions.
bool can_show(std::string_view error_class);

// How the address of an arithmetic fault differs from Windows where MIXCALC_NO_X87_FAULT_ADDRESS=1.
inline constexpr const char* kNoX87FaultAddress =
    "address field 00000000, where Windows gives the fault's offset in the module: Wine takes it "
    "from the x87's last-instruction pointer, which the emulator leaves at 0 "
    "(MIXCALC_NO_X87_FAULT_ADDRESS=1)";

// A run through Wine's loader that ended with nothing at all on standard output and standard
// error is the loader failing to start the program (it happens, rarely, under load), not the
// program: run() then starts it again, at most this often, and says so on standard error.
inline constexpr int kLoaderRetries = 2;
// Counts one such retry, with the run's description, and tells of it.
void note_loader_retry(std::string_view description);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PROGRAM_UNDER_TEST_H_
