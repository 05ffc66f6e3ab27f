// The x86 Linux signal context, 32-bit or 64-bit: registers by REG_* index, the page-fault error
// code in REG_ERR, the x87 status word in the saved floating-point state. The two differ only in
// the names below and in the REX prefixes that 64-bit code may put before an opcode.
#include <cstdint>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"
#include "platform/x86_privileged_opcode.h"

namespace mixcalc::platform::signal_context {
namespace {

#if defined(__x86_64__)
constexpr int kProgramCounter = REG_RIP;
constexpr int kStackPointer = REG_RSP;
constexpr x86::Mode kMode = x86::Mode::k64Bit;
unsigned long x87_status_word(const fpregset_t state) { return state->swd; }
#elif defined(__i386__)
constexpr int kProgramCounter = REG_EIP;
constexpr int kStackPointer = REG_ESP;
constexpr x86::Mode kMode = x86::Mode::k32Bit;
unsigned long x87_status_word(const fpregset_t state) { return state->sw; }
#else
#error "signal_context_x86.cc is for x86 and x86-64 only: platform/CMakeLists.txt picks the file"
#endif

// Page-fault error code bits, as the kernel gives them in the signal context. A 32-bit kernel
// without PAE has no no-execute bit, so an instruction fetch is flagged only where it has one.
constexpr unsigned long kPageFaultWrite = 0x2;
constexpr unsigned long kPageFaultInstructionFetch = 0x10;
constexpr unsigned long kX87StackFault = 0x40;

}  // namespace

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kProgramCounter]);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kStackPointer]);
}

// A general-protection fault (a privileged instruction, and on x86-64 a non-canonical address)
// comes as SIGSEGV from the kernel itself, with no address.
bool has_fault_address(const siginfo_t& info) { return info.si_code != SI_KERNEL; }

std::uintptr_t memory_access(const siginfo_t&, const ucontext_t& context) {
  const auto error = static_cast<unsigned long>(context.uc_mcontext.gregs[REG_ERR]);
  if ((error & kPageFaultInstructionFetch) != 0) return kAccessExecute;
  return (error & kPageFaultWrite) != 0 ? kAccessWrite : kAccessRead;
}

// The instruction is readable: it was being run when the general-protection fault arose.
bool is_privileged_instruction(const siginfo_t& info, const ucontext_t& context) {
  return info.si_code == SI_KERNEL &&
         x86::is_privileged_opcode(program_counter(info, context), kMode);
}

bool is_float_stack_fault(const ucontext_t& context) {
  const fpregset_t state = context.uc_mcontext.fpregs;
  return state != nullptr && (x87_status_word(state) & kX87StackFault) != 0;
}

}  // namespace mixcalc::platform::signal_context
