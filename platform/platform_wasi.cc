// The platform interface on WebAssembly under WASI (preview 1): descriptors 0, 1 and 2 as the
// runtime hands them over, error numbers translated to Windows codes as on Linux, and the rest to
// Linux's numbers (wasi_error_numbers.h). WASI has no signals: a fault the program raises itself
// goes straight to the installed handler, and a trap of the engine (an access outside linear
// memory, an exhausted stack) ends the instance before any handler could run. Code has no addresses
// here, so a fault's address is the place the dialogue marked last (fault_place.h), in module
// "mixcalc".
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wasi/api.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/platform.h"
#include "platform/system_error_codes.h"
#include "platform/wasi_error_numbers.h"

namespace mixcalc::platform {
namespace {

constexpr std::uint32_t kCyrillicCodePage = 1251;
// A module is not a file that the program could name: every report names the program itself.
constexpr char kProgramName[] = "mixcalc";

FaultHandler installed_handler = nullptr;
std::uint32_t output_code_page = 0;
// Decided once, when standard output is bound: only a terminal presents the code page's
// characters.
int terminal_output = -1;

int last_error = 0;
Transfer last_transfer = Transfer::kEither;

std::int32_t take_error(int error, Transfer transfer) {
  last_error = error;
  last_transfer = transfer;
  return code_of_wasi_error(error, transfer);
}

// The file type as WASI tells it, or false when the descriptor is not open.
bool get_file_type(int fd, __wasi_filetype_t* type) {
  __wasi_fdstat_t status;
  if (__wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(fd), &status) != __WASI_ERRNO_SUCCESS) {
    return false;
  }
  *type = status.fs_filetype;
  return true;
}

// A runtime may hand over a descriptor that answers a transfer that would wait with EAGAIN.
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

void copy_text(const char* source, char* text, std::size_t capacity) {
  std::size_t length = std::strlen(source);
  if (length >= capacity) length = capacity - 1;
  std::memcpy(text, source, length);
  text[length] = '\0';
}

}  // namespace

Handle get_std_handle(StdStream stream) {
  if (stream == StdStream::kInput) {
    __wasi_filetype_t type;
    return get_file_type(0, &type) ? 0 : kInvalidHandle;
  }
  return stream == StdStream::kOutput ? 1 : 2;
}

DeviceKind get_device_kind(Handle handle) {
  __wasi_filetype_t type;
  if (!get_file_type(static_cast<int>(handle), &type)) return DeviceKind::kUnknown;
  switch (type) {
    case __WASI_FILETYPE_CHARACTER_DEVICE:
      return DeviceKind::kCharacter;
    case __WASI_FILETYPE_REGULAR_FILE:
    case __WASI_FILETYPE_BLOCK_DEVICE:
    case __WASI_FILETYPE_DIRECTORY:
      return DeviceKind::kDisk;
    default:  // sockets, and what the runtime cannot name (a pipe, to some)
      return DeviceKind::kPipe;
  }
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
    // A runtime hands a directory over without the right to read it: Linux says EISDIR.
    __wasi_filetype_t type;
    if (errno == EBADF && get_file_type(fd, &type) && type == __WASI_FILETYPE_DIRECTORY) {
      errno = EISDIR;
    }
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
  __wasi_filetype_t type;
  if (!get_file_type(fd, &type) || type != __WASI_FILETYPE_REGULAR_FILE) return;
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

void exit_process(int exit_code) { _exit(exit_code); }

// Nothing to install: the handler only receives the faults that the program raises itself.
void install_fault_handler(FaultHandler handler) { installed_handler = handler; }

void remove_fault_handler() { installed_handler = nullptr; }

// Reported on the program's own stack: an engine keeps no reserve stack to switch to, and a
// stack too short for the report ends the instance with a trap instead.
void raise_fault(const FaultRecord& fault) {
  if (installed_handler != nullptr) installed_handler(fault);
  exit_process(1);
}

// Every place belongs to the program: its number is the report's address field as it is.
bool find_module(std::uintptr_t, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  *base = 0;
  copy_text(kProgramName, path, capacity);
  return true;
}

const char* path_separators() { return "/"; }

void describe_error(std::int32_t code, char* text, std::size_t capacity) {
  assert(capacity >= 1);
  const int error = last_error != 0 && code_of_wasi_error(last_error, last_transfer) == code
                        ? last_error
                        : wasi_error_of_code(code);
  copy_text(std::strerror(error), text, capacity);
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  copy_text(kProgramName, path, capacity);
}

}  // namespace mixcalc::platform
