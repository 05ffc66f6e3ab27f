// Faults on Windows: they arrive through the process's unhandled-exception filter with their own
// exception codes, which are the fault codes as they are.
#include "platform/fault_codes.h"
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace mixcalc::platform {
namespace {

// Stack for the fault handler after a stack overflow, asked of the system as a guarantee and kept
// as a reserve stack below: the report is built in fixed buffers of about 2 KiB, the rest is for
// the system calls it makes.
constexpr ULONG kFaultStackReserve = 64 * 1024;

FaultHandler installed_handler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
// Set while the filter hands a fault over. A fault inside the handler itself would come back here
// and recurse until the stack is gone; the system's own ending is the better outcome then.
volatile LONG filter_running = 0;

// After a stack overflow the thread's own stack has only the system's guarantee left, which Wine
// does not honour (it leaves the filter well under a page). The handler then runs here instead; it
// never returns, so the old stack is simply abandoned.
alignas(16) unsigned char fault_stack[kFaultStackReserve];

[[noreturn]] void call_on_fault_stack(FaultHandler handler, const FaultRecord* fault) {
  unsigned char* const top = fault_stack + sizeof fault_stack;
#if defined(__x86_64__)
  // Windows x64 calls: first argument in rcx, 32 bytes of home space, rsp 16-aligned at the call.
  asm volatile(
      "movq %2, %%rsp\n\t"
      "subq $32, %%rsp\n\t"
      "call *%0\n\t"
      "ud2"
      :
      : "a"(handler), "c"(fault), "d"(top)
      : "memory");
#elif defined(__i386__)
  // cdecl: the argument on the stack, the stack 16-aligned at the call as gcc assumes.
  asm volatile(
      "movl %2, %%esp\n\t"
      "subl $12, %%esp\n\t"
      "pushl %1\n\t"
      "call *%0\n\t"
      "ud2"
      :
      : "a"(handler), "c"(fault), "d"(top)
      : "memory");
#else
#error "no fault stack switch for this processor"
#endif
  __builtin_unreachable();
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* pointers) {
  const FaultHandler handler = installed_handler;
  if (handler == nullptr || InterlockedExchange(&filter_running, 1) != 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  FaultRecord fault{};
  fault.code = record.ExceptionCode;
  fault.address = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  fault.info_count = std::min<DWORD>(record.NumberParameters, 2);
  for (std::uint32_t i = 0; i < fault.info_count; ++i) {
    fault.info[i] = static_cast<std::uintptr_t>(record.ExceptionInformation[i]);
  }
  if (fault.code == kFaultStackOverflow) call_on_fault_stack(handler, &fault);
  handler(fault);
  // The handler ends the process; should it come back, let the system end it instead.
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// No signal answers a write here: a file that cannot grow fails the write.
void fail_writes_past_size_limit() {}

void install_fault_handler(FaultHandler handler) {
  installed_handler = handler;
  filter_running = 0;
  previous_filter = SetUnhandledExceptionFilter(on_unhandled_exception);
  // Without a guarantee, a stack overflow leaves the filter a page or two: too little to report.
  ULONG reserve = kFaultStackReserve;
  SetThreadStackGuarantee(&reserve);
}

void remove_fault_handler() {
  SetUnhandledExceptionFilter(previous_filter);
  previous_filter = nullptr;
  installed_handler = nullptr;
}

void raise_fault(const FaultRecord& fault) {
  if (installed_handler != nullptr) installed_handler(fault);
  // No handler: the system's own ending of an unhandled exception, with the same record.
  ULONG_PTR info[2] = {fault.info[0], fault.info[1]};
  RaiseException(fault.code, EXCEPTION_NONCONTINUABLE, std::min<std::uint32_t>(fault.info_count, 2),
                 info);
  ExitProcess(1);
}

}  // namespace mixcalc::platform
