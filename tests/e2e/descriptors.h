// Small helpers for the descriptors the harness holds.
#ifndef MIXCALC_TESTS_E2E_DESCRIPTORS_H_
#define MIXCALC_TESTS_E2E_DESCRIPTORS_H_

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace mixcalc::e2e {

// "what: the error text" for the errno of the call that just failed.
inline std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Closes `fd` if it is open and marks it closed.
inline void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

inline void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_DESCRIPTORS_H_
