// The s390x Linux signal context: the PSW's address and r15. Two things the processor does not
// give as the others do:
// - The address of a memory fault is known to the page only (the translation exception names
//   the page), so a bad access is reported at the start of its page: a read of address 0x10
//   shows 00000000.
// - After an illegal operation or a fixed-point divide the PSW points past the instruction, which
//   the kernel gives in si_addr instead; after a memory fault it points at the instruction.
// Nothing in the context says whether a bad access read or wrote: the faulting instruction's
// opcode says it, for the stores that compilers emit (anything else counts as a read).
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr int kStackPointerRegister = 15;

// One-byte opcodes of stores: ST, STH, STC, STD, STE, MVI, STM, MVC.
constexpr std::uint8_t kStores[] = {0x50, 0x40, 0x42, 0x60, 0x70, 0x92, 0x90, 0xD2};
// Two-part opcodes (first byte, last byte of a six-byte instruction): STG, STY, STHY, STCY, STRV,
// STRVG, STDY, STEY, STMG, STMY.
struct LongStore {
  std::uint8_t first;
  std::uint8_t last;
};
constexpr LongStore kLongStores[] = {{0xE3, 0x24}, {0xE3, 0x50}, {0xE3, 0x70}, {0xE3, 0x72},
                                     {0xE3, 0x3E}, {0xE3, 0x2F}, {0xED, 0x67}, {0xED, 0x66},
                                     {0xEB, 0x24}, {0xEB, 0x90}};
// MVHHI, MVHI and MVGHI: E5 with a second byte of 0x44 to 0x4C (their opcode is the first two).
constexpr std::uint8_t kStoreImmediate = 0xE5;

bool instruction_writes(std::uintptr_t pc) {
  const auto* code = reinterpret_cast<const std::uint8_t*>(pc);
  const std::uint8_t first = code[0];
  for (const std::uint8_t store : kStores) {
    if (first == store) return true;
  }
  if (first == kStoreImmediate) return code[1] >= 0x44 && code[1] <= 0x4C;
  // The top two bits give the length: 11 is six bytes, the only ones with a last opcode byte.
  if ((first & 0xC0u) != 0xC0u) return false;
  const std::uint8_t last = code[5];
  for (const LongStore& store : kLongStores) {
    if (first == store.first && last == store.last) return true;
  }
  return false;
}

}  // namespace

std::uintptr_t program_counter(const siginfo_t& info, const ucontext_t& context) {
  if (info.si_signo == SIGILL || info.si_signo == SIGFPE) {
    return reinterpret_cast<std::uintptr_t>(info.si_addr);
  }
  return static_cast<std::uintptr_t>(context.uc_mcontext.psw.addr);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[kStackPointerRegister]);
}

// Every memory fault names its page.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const std::uintptr_t pc = program_counter(info, context);
  // The instruction itself could not be fetched (its page is the fault's): reading it again would
  // fault inside the handler.
  const auto page = reinterpret_cast<std::uintptr_t>(info.si_addr);
  if (pc - page < 4096) return kAccessExecute;
  return instruction_writes(pc) ? kAccessWrite : kAccessRead;
}

// A privileged operation comes as SIGILL (ILL_PRVOPC) here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
