// The platform interface on Win32. System codes are GetLastError values, faults arrive through the
// process's unhandled-exception filter with their own exception codes.
#include "platform/fault_codes.h"
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace mixcalc::platform {
namespace {

// Stack for the fault handler after a stack overflow, asked of the system as a guarantee and kept
// as a reserve stack below: the report is built in fixed buffers of about 2 KiB, the rest is for
// the system calls it makes.
constexpr ULONG kFaultStackReserve = 64 * 1024;

// A ReadFile on a pipe whose writer has gone fails with this code; it is the end of the data.
constexpr DWORD kBrokenPipe = ERROR_BROKEN_PIPE;

FaultHandler installed_handler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
// Set while the filter hands a fault over. A fault inside the handler itself would come back here
// and recurse until the stack is gone; the system's own ending is the better outcome then.
volatile LONG filter_running = 0;

// The console's code pages as the program found them before it set its own (0: not changed). The
// console is shared with the parent and every later program in it, so they are put back at the
// end of the run, after its last byte.
UINT found_input_code_page = 0;
UINT found_output_code_page = 0;

HANDLE to_native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

Handle from_native(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return kInvalidHandle;
  return reinterpret_cast<Handle>(handle);
}

// GetLastError after a failed call. A failure that left no code still must not read as success.
std::int32_t last_error_code() {
  const DWORD code = GetLastError();
  return code == ERROR_SUCCESS ? static_cast<std::int32_t>(ERROR_GEN_FAILURE)
                               : static_cast<std::int32_t>(code);
}

// GetModuleFileNameA cuts a long path and, on the oldest systems, leaves it unterminated; the
// buffer is terminated here whatever the system did. `capacity` must be at least 1.
DWORD module_path(HMODULE module, char* path, std::size_t capacity) {
  const DWORD size = static_cast<DWORD>(std::min<std::size_t>(capacity, 0x7FFFFFFF));
  const DWORD length = GetModuleFileNameA(module, path, size);
  path[std::min<DWORD>(length, size - 1)] = '\0';
  return length;
}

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

Handle get_std_handle(StdStream stream) {
  DWORD selector = STD_INPUT_HANDLE;
  switch (stream) {
    case StdStream::kInput:
      selector = STD_INPUT_HANDLE;
      break;
    case StdStream::kOutput:
      selector = STD_OUTPUT_HANDLE;
      break;
    case StdStream::kError:
      selector = STD_ERROR_HANDLE;
      break;
  }
  return from_native(GetStdHandle(selector));
}

DeviceKind get_device_kind(Handle handle) {
  switch (GetFileType(to_native(handle))) {
    case FILE_TYPE_UNKNOWN:
      return DeviceKind::kUnknown;
    case FILE_TYPE_CHAR:
      return DeviceKind::kCharacter;
    case FILE_TYPE_PIPE:
      return DeviceKind::kPipe;
    default:
      // FILE_TYPE_DISK, and FILE_TYPE_REMOTE, which is not a character device either.
      return DeviceKind::kDisk;
  }
}

// The console itself shows the bytes in its output code page.
void bind_standard_output(Handle, DeviceKind) {}

ReadResult read(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
  DWORD count = 0;
  if (ReadFile(to_native(handle), buffer, static_cast<DWORD>(std::max(capacity, 0)), &count,
               nullptr)) {
    return {static_cast<std::int32_t>(count), 0};
  }
  if (GetLastError() == kBrokenPipe) return {0, 0};
  return {0, last_error_code()};
}

std::int32_t write(Handle handle, const std::uint8_t* bytes, std::int32_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(to_native(handle), bytes, static_cast<DWORD>(size), &written, nullptr)) {
      return last_error_code();
    }
    // A synchronous write that reports success and no progress would loop forever.
    if (written == 0) return ERROR_WRITE_FAULT;
    written = std::min<DWORD>(written, static_cast<DWORD>(size));
    bytes += written;
    size -= static_cast<std::int32_t>(written);
  }
  return 0;
}

void give_back_input(Handle handle, std::int32_t count) {
  if (count <= 0 || GetFileType(to_native(handle)) != FILE_TYPE_DISK) return;
  SetFilePointer(to_native(handle), -count, nullptr, FILE_CURRENT);
}

void close(Handle handle) { CloseHandle(to_native(handle)); }

bool set_console_input_code_page(std::uint32_t code_page) {
  const UINT found = GetConsoleCP();
  if (SetConsoleCP(code_page) == 0) return false;
  if (found_input_code_page == 0) found_input_code_page = found;
  return true;
}

bool set_console_output_code_page(std::uint32_t code_page) {
  const UINT found = GetConsoleOutputCP();
  if (SetConsoleOutputCP(code_page) == 0) return false;
  if (found_output_code_page == 0) found_output_code_page = found;
  return true;
}

void convert_ansi_to_oem(char* text) {
  // In place is allowed for the ANSI form of the call.
  CharToOemA(text, text);
}

bool is_lead_byte(std::uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

void exit_process(int exit_code) {
  if (found_input_code_page != 0) SetConsoleCP(found_input_code_page);
  if (found_output_code_page != 0) SetConsoleOutputCP(found_output_code_page);
  ExitProcess(static_cast<UINT>(exit_code));
}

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

bool find_module(std::uintptr_t address, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == 0 ||
      region.State != MEM_COMMIT || region.AllocationBase == nullptr) {
    return false;
  }
  if (module_path(static_cast<HMODULE>(region.AllocationBase), path, capacity) == 0) return false;
  *base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

const char* path_separators() { return "\\"; }

void describe_error(std::int32_t code, char* text, std::size_t capacity) {
  assert(capacity >= 1);
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code),
      0, text, static_cast<DWORD>(std::min<std::size_t>(capacity, 0xFFFF)), nullptr);
  if (length == 0) {
    // No text for the code (or none that fits): its number says the most that is known.
    char number[16];
    wsprintfA(number, "%ld", static_cast<long>(code));
    lstrcpynA(text, number, static_cast<int>(std::min<std::size_t>(capacity, sizeof number)));
    return;
  }
  // The system's texts end in a period and CR LF.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  text[length] = '\0';
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  module_path(nullptr, path, capacity);
}

}  // namespace mixcalc::platform
