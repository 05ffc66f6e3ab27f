// Exits with 0 when an unmasked x87 division by zero traps, as on every x86 processor, and with 3
// when it goes on with an infinity, as under qemu's user-mode emulator. .ci/windows.sh asks it so
// that the tests can leave out, and name, the runs that need a trap.
#include <windows.h>

#include "arithmetic/x87.h"

namespace {

LONG WINAPI on_fault(EXCEPTION_POINTERS* fault) {
  ExitProcess(fault->ExceptionRecord->ExceptionCode == EXCEPTION_FLT_DIVIDE_BY_ZERO ? 0 : 2);
}

}  // namespace

int main() {
  SetUnhandledExceptionFilter(on_fault);
  mixcalc::arithmetic::reset_x87(mixcalc::arithmetic::kControlWord);
  volatile double one = 1.0;
  volatile double zero = 0.0;
  mixcalc::arithmetic::x87_store_double(static_cast<long double>(one) / zero);
  return 3;
}
