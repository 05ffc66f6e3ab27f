// Faults on Linux: signals mapped onto the Windows fault codes that the error kinds are keyed by,
// handled on a reserve stack. What the signal context holds is the processor's: signal_context.h.
//
// Signal to fault code:
//   SIGFPE  by its si_code                     -> see arithmetic_signal.h
//   SIGSEGV near the stack pointer             -> 0xC00000FD stack overflow      (EStackOverflow)
//           from a privileged instruction      -> 0xC0000096 privileged instr.   (EPrivilege)
//           any other                          -> 0xC0000005 access violation    (EAccessViolation)
//   SIGILL  ILL_PRVOPC, ILL_PRVREG             -> 0xC0000096 privileged instr.   (EPrivilege)
//           any other                          -> 0xC000001D illegal instruction
//           (EExternalException)
//   SIGBUS  BUS_ADRALN                         -> 0x80000002 misalignment (EExternalException)
//           any other                          -> 0xC0000006 in-page error (EExternalException)
// A fault signal sent by another process (kill, sigqueue, tkill) is no fault of the program: it
// takes its default action, as SIGINT does. While the handler is installed SIGPIPE and SIGXFSZ are
// blocked, so that a reader that has gone and a file-size limit show as failed writes (EPIPE,
// EFBIG); the signal that such a write leaves pending is dropped at removal. Blocking takes one
// system call where ignoring and restoring two actions took four.
#include <signal.h>
#include <ucontext.h>

#include <cerrno>
#include <cstdint>

#include "platform/arithmetic_signal.h"
#include "platform/fault_codes.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/signal_context.h"

namespace mixcalc::platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];
// Signals by which the system would answer a write instead of failing it.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kWriteSignalCount = sizeof kWriteSignals / sizeof kWriteSignals[0];

// The handler runs here when the stack itself has overflowed.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
alignas(16) std::uint8_t alternate_stack[kAlternateStackSize];

// A fault this close to the stack pointer is a push or a probe beyond the stack's end. Above it
// too: MIPS and RISC-V move the stack pointer past a whole frame first and then store at the
// frame's top, so the first store beyond the end can lie a frame's size above the pointer. Memory
// that far above a stack pointer is unmapped only once the pointer has left the stack.
constexpr std::uintptr_t kStackReachBelow = 1024 * 1024;
constexpr std::uintptr_t kStackReachAbove = 64 * 1024;

FaultHandler installed_handler = nullptr;
struct sigaction saved_actions[kFaultSignalCount];
// The signal mask that the parent left, put back at removal.
sigset_t saved_mask;
// A write failed with EPIPE or EFBIG, so its signal may be pending.
bool write_signal_pending = false;
bool handler_installed = false;

FaultRecord make_fault_record(int signal, const siginfo_t* info, const ucontext_t* context) {
  FaultRecord fault{};
  fault.address = signal_context::program_counter(*info, *context);
  const auto accessed = reinterpret_cast<std::uintptr_t>(info->si_addr);
  switch (signal) {
    case SIGFPE: {
      fault.code = fault_code_of_arithmetic_signal(info->si_code,
                                                   signal_context::is_float_stack_fault(*context));
      break;
    }
    case SIGSEGV: {
      if (signal_context::is_privileged_instruction(*info, *context)) {
        fault.code = kFaultPrivilegedInstruction;
        break;
      }
      const bool has_address = signal_context::has_fault_address(*info);
      const std::uintptr_t stack_pointer = signal_context::stack_pointer(*context);
      if (has_address && accessed + kStackReachBelow >= stack_pointer &&
          accessed <= stack_pointer + kStackReachAbove) {
        fault.code = kFaultStackOverflow;
        fault.info_count = 2;
        fault.info[0] = kAccessWrite;
        fault.info[1] = accessed;
        break;
      }
      fault.code = kFaultAccessViolation;
      fault.info_count = 2;
      fault.info[0] = signal_context::memory_access(*info, *context);
      // A fault that tells no address (an x86-64 non-canonical one) shows all bits set.
      fault.info[1] = has_address ? accessed : ~std::uintptr_t{0};
      break;
    }
    case SIGILL:
      fault.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                       ? kFaultPrivilegedInstruction
                       : kFaultIllegalInstruction;
      break;
    default:  // SIGBUS
      fault.code = info->si_code == BUS_ADRALN ? kFaultDatatypeMisalignment : kFaultInPageError;
      fault.info_count = 2;
      fault.info[0] = kAccessRead;
      fault.info[1] = accessed;
      break;
  }
  return fault;
}

// The signal ends the process as if no handler were installed, once this handler returns and the
// signal is no longer blocked.
void take_default_action(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void on_fault_signal(int signal, siginfo_t* info, void* context) {
  // A code of 0 or below marks a signal sent from user space; the kernel's own are positive.
  if (info->si_code <= 0) {
    take_default_action(signal);
    return;
  }
  const FaultRecord fault = make_fault_record(signal, info, static_cast<ucontext_t*>(context));
  if (installed_handler != nullptr) installed_handler(fault);
  take_default_action(signal);
}

// A fault that the program raises itself (the check of the I/O status, the software arithmetic
// unit) is reported from the reserve stack too, like a trapped one, so that every report has the
// same room whatever the program's own stack has left. The old stack is abandoned: the handler
// never returns.
ucontext_t raised_fault_context;
FaultRecord raised_fault;

// True while a handler runs on the reserve stack already: a fault raised in a report (its flush
// failing) must not start that stack again from its top, under the frames in use.
bool on_alternate_stack() {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const auto base = reinterpret_cast<std::uintptr_t>(alternate_stack);
  return here >= base && here - base < kAlternateStackSize;
}

void report_raised_fault() {
  installed_handler(raised_fault);
  exit_process(1);
}

}  // namespace

void faults::note_failed_write(int error) {
  if (error == EPIPE || error == EFBIG) write_signal_pending = true;
}

void fail_writes_past_size_limit() {
  // Blocked, not ignored, as while the handler is installed; the pending signal dies with the
  // process.
  sigset_t size_signal;
  sigemptyset(&size_signal);
  sigaddset(&size_signal, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &size_signal, nullptr);
}

void install_fault_handler(FaultHandler handler) {
  installed_handler = handler;
  if (handler_installed) return;
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = kAlternateStackSize;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = on_fault_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigset_t fault_signals;
  sigemptyset(&fault_signals);
  bool fault_signal_blocked = false;
  for (int i = 0; i < kFaultSignalCount; ++i) {
    sigaction(kFaultSignals[i], &action, &saved_actions[i]);
    sigaddset(&fault_signals, kFaultSignals[i]);
  }
  sigset_t write_signals;
  sigemptyset(&write_signals);
  for (int i = 0; i < kWriteSignalCount; ++i) sigaddset(&write_signals, kWriteSignals[i]);
  sigprocmask(SIG_BLOCK, &write_signals, &saved_mask);
  // A fault signal that is blocked when the fault comes kills the process outright; the mask
  // is changed again only when the parent blocked one.
  for (int i = 0; i < kFaultSignalCount; ++i) {
    if (sigismember(&saved_mask, kFaultSignals[i]) == 1) fault_signal_blocked = true;
  }
  if (fault_signal_blocked) sigprocmask(SIG_UNBLOCK, &fault_signals, nullptr);
  write_signal_pending = false;
  handler_installed = true;
}

void remove_fault_handler() {
  if (!handler_installed) return;
  if (write_signal_pending) {
    // Dropped before the parent's mask comes back, which would deliver it; one that the parent
    // had blocked itself stays as it is.
    sigset_t pending;
    sigemptyset(&pending);
    for (int i = 0; i < kWriteSignalCount; ++i) {
      if (sigismember(&saved_mask, kWriteSignals[i]) == 0) sigaddset(&pending, kWriteSignals[i]);
    }
    const timespec no_wait{};
    while (sigtimedwait(&pending, nullptr, &no_wait) > 0) {
    }
    write_signal_pending = false;
  }
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  for (int i = 0; i < kFaultSignalCount; ++i) {
    sigaction(kFaultSignals[i], &saved_actions[i], nullptr);
  }
  // The alternate stack stays: it is static, and a restored handler may want one too.
  handler_installed = false;
  installed_handler = nullptr;
}

void raise_fault(const FaultRecord& fault) {
  // Nothing to hand it to: end as a fault the system would not report either.
  if (installed_handler == nullptr) exit_process(1);
  if (!on_alternate_stack()) {
    raised_fault = fault;
    if (getcontext(&raised_fault_context) == 0) {
      raised_fault_context.uc_stack.ss_sp = alternate_stack;
      raised_fault_context.uc_stack.ss_size = kAlternateStackSize;
      raised_fault_context.uc_link = nullptr;
      makecontext(&raised_fault_context, report_raised_fault, 0);
      setcontext(&raised_fault_context);
    }
    // Only when the switch itself failed: the report is made where the fault was raised.
  }
  installed_handler(fault);
  exit_process(1);
}

}  // namespace mixcalc::platform
