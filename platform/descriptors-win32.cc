// Descriptors on Windows: the standard handles, ReadFile and WriteFile, and GetLastError's codes,
// which the I/O status holds as they are.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace mixcalc::platform {
namespace {

// A ReadFile on a pipe whose writer has gone fails with this code; it is the end of the data.
constexpr DWORD kBrokenPipe = ERROR_BROKEN_PIPE;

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
  // The 64-bit form: the 32-bit one fails once the position lies past 4 GiB.
  LARGE_INTEGER distance;
  distance.QuadPart = -static_cast<LONGLONG>(count);
  SetFilePointerEx(to_native(handle), distance, nullptr, FILE_CURRENT);
}

void close(Handle handle) { CloseHandle(to_native(handle)); }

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

}  // namespace mixcalc::platform
