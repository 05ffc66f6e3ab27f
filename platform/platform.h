// The whole interface between mixcalc and its operating system. It includes no OS header; it is
// implemented by one file per job, shared where the systems share the logic and one per system
// where they differ (ARCHITECTURE.md has the map), and tests link a scripted stand-in instead.
#ifndef MIXCALC_PLATFORM_PLATFORM_H_
#define MIXCALC_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::platform {

// An opaque handle: a file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
inline constexpr Handle kInvalidHandle = -1;

enum class StdStream { kInput, kOutput, kError };

// The standard handle, or kInvalidHandle when the process has none. On POSIX only standard input
// is checked here: a closed standard output or error is handed out as it is, and its first use
// fails (get_device_kind gives kUnknown, write the code for EBADF).
Handle get_std_handle(StdStream stream);

// What a handle refers to. kUnknown: the system cannot tell (the handle is not usable).
enum class DeviceKind { kUnknown, kDisk, kCharacter, kPipe };
DeviceKind get_device_kind(Handle handle);

// The one step that decides how standard output's bytes are shown, taken when the program binds
// it to `handle` (of `kind`): a terminal presents them in the console output code page (a POSIX
// terminal as UTF-8); everywhere else they go out as they are.
void bind_standard_output(Handle handle, DeviceKind kind);

// A read of at most `capacity` bytes. `error` is 0 on success, with `count` bytes (0: no more data;
// a pipe whose writer has gone counts as that too); otherwise it is the code for the failure. Codes
// are Windows codes on every system, so that one condition gives one report: a POSIX build
// translates its error numbers (system_error_codes.h). A handle that would make the read wait
// (one left non-blocking) is waited for, and an interrupted read is made again: neither is a
// failure.
struct ReadResult {
  std::int32_t count;
  std::int32_t error;
};
ReadResult read(Handle handle, std::uint8_t* buffer, std::int32_t capacity);

// Gives the last `count` bytes read back to the handle where it is a regular file, so that the
// next reader of the same open file (a second program in a script) starts with them; any other
// handle, and a count of 0, is left alone. Failures are not told: the bytes are then lost to the
// next reader, as before.
void give_back_input(Handle handle, std::int32_t count);

// Writes all `size` bytes, retrying interrupted and partial writes and waiting for a handle that
// is not ready (one left non-blocking) as read does. Returns 0, or the code for the failure, as
// read gives it. While the fault handler is installed, a reader that has gone and a file-size
// limit yield a code (232, 223), never the death of the process; after fail_writes_past_size_limit
// the file-size limit does.
std::int32_t write(Handle handle, const std::uint8_t* bytes, std::int32_t size);

void close(Handle handle);

// The system's text for a code that read or write returned, NUL-terminated and cut to
// `capacity - 1` bytes (`capacity` at least 1), with no final period or line end: on Linux, 112
// from a write to a full device gives "No space left on device".
void describe_error(std::int32_t code, char* text, std::size_t capacity);

// The code page of the program's texts: Cyrillic, as a Windows console shows them, and the one
// code page that a terminal on Linux and WASI is given converted to UTF-8.
inline constexpr std::uint32_t kCyrillicCodePage = 1251;

// The console code pages; false when there is no console to set them on. The output code page
// decides how a terminal presents the bytes written to standard output.
bool set_console_input_code_page(std::uint32_t code_page);
bool set_console_output_code_page(std::uint32_t code_page);

// Converts the report text in place from the system's ANSI to its OEM code page (no change where
// the system has no such code pages).
void convert_ansi_to_oem(char* text);

// True when `byte` starts a double-byte character in the system's ANSI code page (never on a
// system without such code pages).
bool is_lead_byte(std::uint8_t byte);

// True where file names are UTF-8 (Linux, WASI, Windows with UTF-8 as its ANSI code page), so that
// the bytes C2 80 to C2 9F are the C1 controls, which some terminals act on.
bool file_names_are_utf8();

// Ends the process with `exit_code`. Console code pages that the set calls above changed are put
// back first, so that a console shared with other programs is left as the program found it.
[[noreturn]] void exit_process(int exit_code);

// A fault as the top-level handler receives it. `code` is a Windows exception code on every system
// (a POSIX build maps its signals onto them); `info` holds, for an access violation, the access
// (0 read, 1 write, 8 execute) and the address accessed.
struct FaultRecord {
  std::uint32_t code;
  std::uintptr_t address;
  std::uint32_t info_count;
  std::uintptr_t info[2];
};

// Called for every fault of the process that nothing else catches; it must not return. It may run
// in a signal context on its own stack, so it may make only async-signal-safe calls.
using FaultHandler = void (*)(const FaultRecord& fault);

// Puts the handler in place for all faults of the process, keeping what was there before; removal
// puts that back. A fault signal is taken even when the parent left it blocked, a write that the
// system would answer with a signal fails with a code instead, and a console interrupt, or a fault
// signal that another process sent, keeps the system's default action.
void install_fault_handler(FaultHandler handler);
void remove_fault_handler();

// For a text written before the fault handler is installed (the answer to --help or --version): a
// write that passes the file-size limit fails with its code (223) instead of ending the process by
// a signal. A reader that has gone still ends it, as it ends any console tool. Until the process
// ends; nothing to do where the system answers no write with a signal.
void fail_writes_past_size_limit();

// Hands a fault raised by the program itself to the installed handler, as the system would: on
// POSIX on the same reserve stack as a trapped fault, so that a report never depends on how much
// of the program's own stack is left.
[[noreturn]] void raise_fault(const FaultRecord& fault);

// Room for any path that find_module and get_program_path give, and its NUL.
inline constexpr std::size_t kPathCapacity = 4097;

// The characters that separate the components of the system's paths ("/" on POSIX).
const char* path_separators();

// The module (program or library) whose committed memory holds `address`: its load address and
// its path, as a NUL-terminated string cut to `capacity - 1` bytes. False when no module holds it.
// `capacity` is at least 1 (room for the NUL); less is a caller's error, asserted.
bool find_module(std::uintptr_t address, std::uintptr_t* base, char* path, std::size_t capacity);

// The path of the program's own file, NUL-terminated and cut to `capacity - 1` bytes; "mixcalc"
// when the system cannot tell it (on Linux, a path longer than its 4096-byte limit). `capacity` is
// at least 1, as for find_module.
void get_program_path(char* path, std::size_t capacity);

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_PLATFORM_H_
