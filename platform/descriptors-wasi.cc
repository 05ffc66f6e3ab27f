// The descriptors' file type and error translation under WASI: the file type as the runtime tells
// it, error numbers handed on under Linux's numbers and then translated as on Linux
// (wasi_error_numbers.h).
#include <wasi/api.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptors.h"
#include "platform/platform.h"
#include "platform/wasi_error_numbers.h"

namespace mixcalc::platform {
namespace {

// The file type as WASI tells it, or false when the descriptor is not open.
bool get_file_type(int fd, __wasi_filetype_t* type) {
  __wasi_fdstat_t status;
  if (__wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(fd), &status) != __WASI_ERRNO_SUCCESS) {
    return false;
  }
  *type = status.fs_filetype;
  return true;
}

}  // namespace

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

namespace descriptors {

bool is_open(int fd) {
  __wasi_filetype_t type;
  return get_file_type(fd, &type);
}

bool is_regular_file(int fd) {
  __wasi_filetype_t type;
  return get_file_type(fd, &type) && type == __WASI_FILETYPE_REGULAR_FILE;
}

// A runtime hands a directory over without the right to read it: Linux says EISDIR.
int error_of_failed_read(int fd, int error) {
  __wasi_filetype_t type;
  if (error == EBADF && get_file_type(fd, &type) && type == __WASI_FILETYPE_DIRECTORY) {
    return EISDIR;
  }
  return error;
}

std::int32_t code_of_error(int error, Transfer transfer) {
  return code_of_wasi_error(error, transfer);
}

int error_of_code(std::int32_t code) { return wasi_error_of_code(code); }

const char* text_of_error(int error, char*, std::size_t) { return std::strerror(error); }

}  // namespace descriptors
}  // namespace mixcalc::platform
