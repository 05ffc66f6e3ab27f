// The signal context of every processor whose memory faults do not say how they accessed memory
// (all but x86): each processor's file gives its saved registers and its instruction decoding
// (fault_access.h), and signal_context_decoding.cc builds the functions of signal_context.h on
// them once for all. Async-signal-safe.
#ifndef MIXCALC_PLATFORM_SIGNAL_CONTEXT_DECODING_H_
#define MIXCALC_PLATFORM_SIGNAL_CONTEXT_DECODING_H_

#include <signal.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/fault_codes.h"

namespace mixcalc::platform::signal_context {

// The faulting instruction's code, read for its decoding.
class FaultingCode {
 public:
  // `granule`: how much of memory the fault's address names, a byte or (s390x) a page.
  FaultingCode(const siginfo_t& info, std::uintptr_t pc, std::uintptr_t granule = 1)
      : pc_(pc),
        fault_first_(reinterpret_cast<std::uintptr_t>(info.si_addr) & ~(granule - 1)),
        fault_last_(fault_first_ + (granule - 1)) {}

  // Reads a unit of the code `offset` bytes past the instruction's start. False, reading nothing,
  // where those bytes are the fault's: the fetch of the instruction itself faulted, and reading
  // it again would fault inside the handler.
  template <class Unit>
  bool read(std::size_t offset, Unit* unit) const {
    const std::uintptr_t first = pc_ + offset;
    if (first <= fault_last_ && fault_first_ <= first + (sizeof(Unit) - 1)) return false;
    std::memcpy(unit, reinterpret_cast<const void*>(first), sizeof(Unit));
    return true;
  }

 private:
  std::uintptr_t pc_;
  std::uintptr_t fault_first_;
  std::uintptr_t fault_last_;
};

// The access of an instruction of one unit; kAccessExecute where its fetch faulted.
template <class Unit>
std::uintptr_t access_of_code(const FaultingCode& code, std::uintptr_t (*access)(Unit)) {
  Unit unit;
  return code.read(0, &unit) ? access(unit) : kAccessExecute;
}

// The same for an instruction whose first unit may need a second, `offset` bytes in, which is
// read only where `needs_second` says so.
template <class Unit>
std::uintptr_t access_of_code(const FaultingCode& code, std::size_t offset,
                              bool (*needs_second)(Unit), std::uintptr_t (*access)(Unit, Unit)) {
  Unit first;
  if (!code.read(0, &first)) return kAccessExecute;
  Unit second{};
  if (needs_second(first) && !code.read(offset, &second)) return kAccessExecute;
  return access(first, second);
}

// Given by each processor's file.

struct SavedRegisters {
  std::uintptr_t program_counter;  // the faulting instruction's address
  std::uintptr_t stack_pointer;
};
SavedRegisters saved_registers(const siginfo_t& info, const ucontext_t& context);

// How the instruction at `pc` accessed memory in the SIGSEGV of `info`: from the context where it
// says, else decoded from the code (access_of_code).
std::uintptr_t instruction_access(const siginfo_t& info, const ucontext_t& context,
                                  std::uintptr_t pc);

}  // namespace mixcalc::platform::signal_context

#endif  // MIXCALC_PLATFORM_SIGNAL_CONTEXT_DECODING_H_
