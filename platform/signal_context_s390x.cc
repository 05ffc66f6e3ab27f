// The s390x Linux signal context: the PSW's address and r15. Two things the processor does not
// give as the others do:
// - The address of a memory fault is known to the page only (the translation exception names
//   the page), so a bad access is reported at the start of its page: a read of address 0x10
//   shows 00000000.
// - After an illegal operation or a fixed-point divide the PSW points past the instruction, which
//   the kernel gives in si_addr instead; after a memory fault it points at the instruction.
// Nothing in the context says whether a bad access read or wrote: the faulting instruction's
// opcode says it, from its first halfword and, for a six-byte one, its third.
#include <cstdint>

#include "platform/fault_access.h"
#include "platform/signal_context_decoding.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 15;
constexpr std::uintptr_t kPageSize = 4096;
constexpr std::size_t kThirdHalfOffset = 4;

}  // namespace

SavedRegisters saved_registers(const siginfo_t& info, const ucontext_t& context) {
  const bool past_the_instruction = info.si_signo == SIGILL || info.si_signo == SIGFPE;
  return {past_the_instruction ? reinterpret_cast<std::uintptr_t>(info.si_addr)
                               : static_cast<std::uintptr_t>(context.uc_mcontext.psw.addr),
          static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kStackPointerRegister])};
}

// A fetch that faulted names the page of the instruction's bytes, as any access does.
std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t&, std::uintptr_t pc) {
  return access_of_code(FaultingCode(info, pc, kPageSize), kThirdHalfOffset, s390x::has_six_bytes,
                        s390x::access_from_instruction);
}

}  // namespace mixcalc::platform::signal_context
