// The platform interface on Linux: descriptors 0, 1 and 2, errno codes translated to the Windows
// codes that the I/O status holds (system_error_codes.h), and signals mapped onto the Windows fault
// codes that the error kinds are keyed by. What the signal context holds is the
// processor's: signal_context.h.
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
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/arithmetic_signal.h"
#include "platform/cp1251.h"
#include "platform/fault_codes.h"
#include "platform/platform.h"
#include "platform/signal_context.h"
#include "platform/system_error_codes.h"

extern "C" const ElfW(Ehdr) __ehdr_start;  // the program's first byte, from the linker
extern "C" const char _end[];              // the byte after the program's last one
#if defined(MIXCALC_COVERAGE)
extern "C" void __gcov_dump();
#endif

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

// A fault this close to the stack pointer is a push or a probe beyond the stack's end.
constexpr std::uintptr_t kStackReachBelow = 1024 * 1024;
constexpr std::uintptr_t kStackReachAbove = 256;

constexpr std::uint32_t kCyrillicCodePage = 1251;

// What a deleted program's path ends with in /proc.
constexpr char kDeletedSuffix[] = " (deleted)";
constexpr char kFallbackProgramName[] = "mixcalc";

FaultHandler installed_handler = nullptr;
struct sigaction saved_actions[kFaultSignalCount];
// The signal mask that the parent left, put back at removal.
sigset_t saved_mask;
// A write failed with EPIPE or EFBIG, so its signal may be pending.
bool write_signal_pending = false;
bool handler_installed = false;
std::uint32_t output_code_page = 0;
// Decided once, when standard output is bound: only a terminal presents the code page's
// characters.
int terminal_output = -1;

// The error number behind the code returned last, so that describe_error can use the system's
// words for it even where several numbers share one code.
int last_error = 0;
Transfer last_transfer = Transfer::kEither;

std::int32_t take_error(int error, Transfer transfer) {
  last_error = error;
  last_transfer = transfer;
  if (transfer == Transfer::kWrite && (error == EPIPE || error == EFBIG)) {
    write_signal_pending = true;
  }
  return windows_code_of_error(error, transfer);
}

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A descriptor left non-blocking (the flag belongs to the open file, which the parent shares)
// answers a transfer that would wait with EAGAIN. The program waits here instead, until the
// descriptor is ready for `events`; false, with errno set, when the wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    if (::poll(&watched, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

std::int32_t write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT))) continue;
      return take_error(errno, Transfer::kWrite);
    }
    // A device that takes nothing would keep this loop going for ever.
    if (written == 0) return take_error(EIO, Transfer::kWrite);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

FaultRecord make_fault_record(int signal, const siginfo_t* info, const ucontext_t* context) {
  FaultRecord fault{};
  fault.address = signal_context::program_counter(*context);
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

struct ModuleSearch {
  std::uintptr_t address;
  std::uintptr_t base;
  const char* path;
};

int find_module_segment(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->base = info->dlpi_addr;
      search->path = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

void copy_path(const char* source, char* path, std::size_t capacity) {
  std::size_t length = std::strlen(source);
  if (length >= capacity) length = capacity - 1;
  std::memcpy(path, source, length);
  path[length] = '\0';
}

}  // namespace

Handle get_std_handle(StdStream stream) {
  // Only standard input is asked about: a read cannot tell a missing descriptor from one that is
  // not open for reading. The first use of the other two tells as much (fstat or write fails
  // with EBADF) for no system call more.
  if (stream == StdStream::kInput) return is_open(0) ? 0 : kInvalidHandle;
  return stream == StdStream::kOutput ? 1 : 2;
}

DeviceKind get_device_kind(Handle handle) {
  struct stat status;
  if (fstat(static_cast<int>(handle), &status) != 0) return DeviceKind::kUnknown;
  if (S_ISCHR(status.st_mode)) return DeviceKind::kCharacter;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DeviceKind::kPipe;
  return DeviceKind::kDisk;
}

void bind_standard_output(Handle handle, DeviceKind kind) {
  const int fd = static_cast<int>(handle);
  terminal_output = kind == DeviceKind::kCharacter && isatty(fd) == 1 ? fd : -1;
}

ReadResult read(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
  const int fd = static_cast<int>(handle);
  for (;;) {
    const ssize_t count = ::read(fd, buffer, static_cast<std::size_t>(capacity));
    if (count >= 0) return ReadResult{static_cast<std::int32_t>(count), 0};
    if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLIN))) continue;
    return ReadResult{0, take_error(errno, Transfer::kRead)};
  }
}

std::int32_t write(Handle handle, const std::uint8_t* bytes, std::int32_t size) {
  const int fd = static_cast<int>(handle);
  if (fd != terminal_output || output_code_page != kCyrillicCodePage) {
    return write_all(fd, bytes, static_cast<std::size_t>(size));
  }
  // A terminal shows the code page's characters as UTF-8.
  constexpr std::int32_t kPiece = 128;
  std::uint8_t converted[kPiece * 3];
  for (std::int32_t done = 0; done < size; done += kPiece) {
    const std::int32_t piece = size - done < kPiece ? size - done : kPiece;
    const std::size_t length =
        cp1251_to_utf8(bytes + done, static_cast<std::size_t>(piece), converted);
    if (const std::int32_t error = write_all(fd, converted, length); error != 0) return error;
  }
  return 0;
}

void give_back_input(Handle handle, std::int32_t count) {
  if (count <= 0) return;
  const int fd = static_cast<int>(handle);
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

void close(Handle handle) { ::close(static_cast<int>(handle)); }

// A terminal has no input code page: typed bytes reach the program as they are.
bool set_console_input_code_page(std::uint32_t) { return false; }

// Only recorded: whether standard output is a terminal is asked when it is bound.
bool set_console_output_code_page(std::uint32_t code_page) {
  output_code_page = code_page;
  return true;
}

void convert_ansi_to_oem(char*) {}

bool is_lead_byte(std::uint8_t) { return false; }

void exit_process(int exit_code) {
#if defined(MIXCALC_COVERAGE)
  __gcov_dump();
#endif
  _exit(exit_code);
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

bool find_module(std::uintptr_t address, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  const auto program_start = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  const auto program_end = reinterpret_cast<std::uintptr_t>(_end);
  if (address >= program_start && address < program_end) {
    *base = program_start;
    get_program_path(path, capacity);
    return true;
  }
  // Libraries: dl_iterate_phdr holds the loader's lock, which is recursive, so a fault inside the
  // loader on this one thread cannot deadlock here.
  ModuleSearch search{address, 0, nullptr};
  if (dl_iterate_phdr(find_module_segment, &search) == 0) return false;
  *base = search.base;
  copy_path(search.path, path, capacity);
  return true;
}

const char* path_separators() { return "/"; }

void describe_error(std::int32_t code, char* text, std::size_t capacity) {
  assert(capacity >= 1);
  const int error = last_error != 0 && windows_code_of_error(last_error, last_transfer) == code
                        ? last_error
                        : error_of_windows_code(code);
  char scratch[256];
  copy_path(strerror_r(error, scratch, sizeof scratch), text, capacity);
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  // Read whole first: a path cut here would end inside a folder's name.
  char full[kPathCapacity];
  const ssize_t read = readlink("/proc/self/exe", full, sizeof full);
  if (read <= 0 || static_cast<std::size_t>(read) >= sizeof full) {
    copy_path(kFallbackProgramName, path, capacity);
    return;
  }
  auto length = static_cast<std::size_t>(read);
  full[length] = '\0';
  // The system marks a program deleted while it runs; a file really named so is still there.
  constexpr std::size_t kSuffixLength = sizeof kDeletedSuffix - 1;
  struct stat program;
  struct stat named;
  if (length > kSuffixLength &&
      std::memcmp(full + length - kSuffixLength, kDeletedSuffix, kSuffixLength) == 0 &&
      !(::stat(full, &named) == 0 && ::stat("/proc/self/exe", &program) == 0 &&
        named.st_dev == program.st_dev && named.st_ino == program.st_ino)) {
    length -= kSuffixLength;
    full[length] = '\0';
  }
  copy_path(full, path, capacity);
}

}  // namespace mixcalc::platform
