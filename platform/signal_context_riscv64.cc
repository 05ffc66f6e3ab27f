// The RISC-V Linux signal context: pc and sp by REG_* index. The kernel passes no cause of a
// memory fault, so whether it read or wrote is decoded from the faulting instruction: its opcode,
// or for a compressed one its quadrant and top three bits.
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"
#include "platform/signal_context.h"

namespace mixcalc::platform::signal_context {
namespace {

constexpr std::uint32_t kOpcodeStore = 0x23;
constexpr std::uint32_t kOpcodeStoreFloat = 0x27;
constexpr std::uint32_t kOpcodeAtomic = 0x2F;  // reads and writes: a write is what can fault

bool instruction_writes(std::uintptr_t pc) {
  // Read by halves: a compressed instruction may end where the code does.
  std::uint16_t low;
  std::memcpy(&low, reinterpret_cast<const void*>(pc), sizeof low);
  if ((low & 3u) != 3u) {
    // Quadrants 0 and 2: loads have funct3 1 to 3, stores 5 to 7.
    const unsigned quadrant = low & 3u;
    return (quadrant == 0 || quadrant == 2) && (low >> 13) >= 5;
  }
  const std::uint32_t opcode = low & 0x7Fu;
  return opcode == kOpcodeStore || opcode == kOpcodeStoreFloat || opcode == kOpcodeAtomic;
}

}  // namespace

std::uintptr_t program_counter(const siginfo_t&, const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[REG_PC]);
}

std::uintptr_t stack_pointer(const ucontext_t& context) {
  return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[REG_SP]);
}

// The kernel passes the trap value (the bad address) for every memory fault.
bool has_fault_address(const siginfo_t&) { return true; }

std::uintptr_t memory_access(const siginfo_t& info, const ucontext_t& context) {
  const std::uintptr_t pc = program_counter(info, context);
  // The instruction itself could not be fetched: reading it again would fault inside the handler.
  if (reinterpret_cast<std::uintptr_t>(info.si_addr) == pc) return kAccessExecute;
  return instruction_writes(pc) ? kAccessWrite : kAccessRead;
}

// Instructions kept for the kernel come as SIGILL here, never as SIGSEGV.
bool is_privileged_instruction(const siginfo_t&, const ucontext_t&) { return false; }

// No floating-point register stack on this processor.
bool is_float_stack_fault(const ucontext_t&) { return false; }

}  // namespace mixcalc::platform::signal_context
