// Descriptors and their waiting on Linux and WASI, which share the C library's calls: standard
// handles 0, 1 and 2, reads and writes that retry and wait, error codes as on Linux. What each
// system answers in its own way (the file type, the error translation) is in descriptors-posix.cc
// and descriptors-wasi.cc.
#include "platform/descriptors.h"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>

#include "platform/copy_text.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace mixcalc::platform {
namespace {

// The error number behind the code returned last, so that describe_error can use the system's
// words for it even where several numbers share one code.
int last_error = 0;
Transfer last_transfer = Transfer::kEither;

std::int32_t take_error(int error, Transfer transfer) {
  last_error = error;
  last_transfer = transfer;
  if (transfer == Transfer::kWrite) faults::note_failed_write(error);
  return descriptors::code_of_error(error, transfer);
}

// poll refuses with EINVAL to watch more descriptors than RLIMIT_NOFILE allows, even one when a
// parent set it to 0; select is held only to the size of its sets.
bool wait_by_select(int fd, short events) {
  if (fd >= FD_SETSIZE) return false;  // errno stays poll's EINVAL
  for (;;) {
    fd_set watched;
    FD_ZERO(&watched);
    FD_SET(fd, &watched);
    fd_set* const readable = events == POLLIN ? &watched : nullptr;
    fd_set* const writable = events == POLLOUT ? &watched : nullptr;
    if (::select(fd + 1, readable, writable, nullptr, nullptr) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// A descriptor left non-blocking (the flag belongs to the open file, which the parent or the
// runtime shares) answers a transfer that would wait with EAGAIN. The program waits here instead,
// until the descriptor is ready for `events` (POLLIN or POLLOUT); false, with errno set, when the
// wait itself fails.
bool wait_until_ready(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    if (::poll(&watched, 1, -1) >= 0) return true;
    if (errno == EINVAL) return wait_by_select(fd, events);
    if (errno != EINTR) return false;
  }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

std::int32_t descriptors::write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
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

Handle get_std_handle(StdStream stream) {
  // Only standard input is asked about: a read cannot tell a missing descriptor from one that is
  // not open for reading. The first use of the other two tells as much (the file type or a write
  // fails with EBADF) for no system call more.
  if (stream == StdStream::kInput) return descriptors::is_open(0) ? 0 : kInvalidHandle;
  return stream == StdStream::kOutput ? 1 : 2;
}

ReadResult read(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
  const int fd = static_cast<int>(handle);
  for (;;) {
    const ssize_t count = ::read(fd, buffer, static_cast<std::size_t>(capacity));
    if (count >= 0) return ReadResult{static_cast<std::int32_t>(count), 0};
    if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLIN))) continue;
    return ReadResult{0, take_error(descriptors::error_of_failed_read(fd, errno), Transfer::kRead)};
  }
}

std::int32_t write(Handle handle, const std::uint8_t* bytes, std::int32_t size) {
  const int fd = static_cast<int>(handle);
  const auto length = static_cast<std::size_t>(size);
  if (terminal::converts(fd)) return terminal::write_converted(fd, bytes, length);
  return descriptors::write_all(fd, bytes, length);
}

void give_back_input(Handle handle, std::int32_t count) {
  if (count <= 0) return;
  const int fd = static_cast<int>(handle);
  if (!descriptors::is_regular_file(fd)) return;
  lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

void close(Handle handle) { ::close(static_cast<int>(handle)); }

void describe_error(std::int32_t code, char* text, std::size_t capacity) {
  assert(capacity >= 1);
  const int error = last_error != 0 && descriptors::code_of_error(last_error, last_transfer) == code
                        ? last_error
                        : descriptors::error_of_code(code);
  char scratch[256];
  copy_text(descriptors::text_of_error(error, scratch, sizeof scratch), text, capacity);
}

}  // namespace mixcalc::platform
