// The descriptors' file type and error translation on Linux: the file type from fstat, error
// numbers translated to the Windows codes that the I/O status holds (system_error_codes.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/descriptors.h"
#include "platform/platform.h"
#include "platform/system_error_codes.h"

namespace mixcalc::platform {

DeviceKind get_device_kind(Handle handle) {
  struct stat status;
  if (fstat(static_cast<int>(handle), &status) != 0) return DeviceKind::kUnknown;
  if (S_ISCHR(status.st_mode)) return DeviceKind::kCharacter;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DeviceKind::kPipe;
  return DeviceKind::kDisk;
}

namespace descriptors {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

bool is_regular_file(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

int error_of_failed_read(int, int error) { return error; }

std::int32_t code_of_error(int error, Transfer transfer) {
  return windows_code_of_error(error, transfer);
}

int error_of_code(std::int32_t code) { return error_of_windows_code(code); }

const char* text_of_error(int error, char* scratch, std::size_t size) {
  return strerror_r(error, scratch, size);
}

}  // namespace descriptors
}  // namespace mixcalc::platform
