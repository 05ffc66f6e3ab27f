// WASI numbers its error conditions in an order of its own; the platform layer hands each one on
// under Linux's number for the same condition, so that a condition gives the same code, and the
// same report, as on Linux (system_error_codes.h). ENOTCAPABLE (a right the runtime withheld),
// which Linux lacks, is taken as EACCES. Pure and constexpr; used by the WASI platform layer only.
#ifndef MIXCALC_PLATFORM_WASI_ERROR_NUMBERS_H_
#define MIXCALC_PLATFORM_WASI_ERROR_NUMBERS_H_

#include <cerrno>
#include <cstdint>

#include "platform/system_error_codes.h"

namespace mixcalc::platform {

struct WasiErrorRow {
  int error;        // as this build's <cerrno> names it
  int linux_error;  // Linux's number for the same condition
};

// Every number that wasi-libc defines but ENOTCAPABLE, in its order.
inline constexpr WasiErrorRow kWasiErrors[] = {
    {E2BIG, 7},
    {EACCES, 13},
    {EADDRINUSE, 98},
    {EADDRNOTAVAIL, 99},
    {EAFNOSUPPORT, 97},
    {EAGAIN, 11},
    {EALREADY, 114},
    {EBADF, 9},
    {EBADMSG, 74},
    {EBUSY, 16},
    {ECANCELED, 125},
    {ECHILD, 10},
    {ECONNABORTED, 103},
    {ECONNREFUSED, 111},
    {ECONNRESET, 104},
    {EDEADLK, 35},
    {EDESTADDRREQ, 89},
    {EDOM, 33},
    {EDQUOT, 122},
    {EEXIST, 17},
    {EFAULT, 14},
    {EFBIG, 27},
    {EHOSTUNREACH, 113},
    {EIDRM, 43},
    {EILSEQ, 84},
    {EINPROGRESS, 115},
    {EINTR, 4},
    {EINVAL, 22},
    {EIO, 5},
    {EISCONN, 106},
    {EISDIR, 21},
    {ELOOP, 40},
    {EMFILE, 24},
    {EMLINK, 31},
    {EMSGSIZE, 90},
    {EMULTIHOP, 72},
    {ENAMETOOLONG, 36},
    {ENETDOWN, 100},
    {ENETRESET, 102},
    {ENETUNREACH, 101},
    {ENFILE, 23},
    {ENOBUFS, 105},
    {ENODEV, 19},
    {ENOENT, 2},
    {ENOEXEC, 8},
    {ENOLCK, 37},
    {ENOLINK, 67},
    {ENOMEM, 12},
    {ENOMSG, 42},
    {ENOPROTOOPT, 92},
    {ENOSPC, 28},
    {ENOSYS, 38},
    {ENOTCONN, 107},
    {ENOTDIR, 20},
    {ENOTEMPTY, 39},
    {ENOTRECOVERABLE, 131},
    {ENOTSOCK, 88},
    {ENOTSUP, 95},
    {ENOTTY, 25},
    {ENXIO, 6},
    {EOVERFLOW, 75},
    {EOWNERDEAD, 130},
    {EPERM, 1},
    {EPIPE, 32},
    {EPROTO, 71},
    {EPROTONOSUPPORT, 93},
    {EPROTOTYPE, 91},
    {ERANGE, 34},
    {EROFS, 30},
    {ESPIPE, 29},
    {ESRCH, 3},
    {ESTALE, 116},
    {ETIMEDOUT, 110},
    {ETXTBSY, 26},
    {EXDEV, 18},
};

// Linux's number for `error`; an unknown number is kept. Example: EINVAL (28 in WASI) gives 22.
constexpr int linux_error_number(int error) {
  for (const WasiErrorRow& row : kWasiErrors) {
    if (row.error == error) return row.linux_error;
  }
  return error;
}

// The WASI number of Linux's `linux_error`, to describe it in this C library's words; an unknown
// number is kept.
constexpr int wasi_error_number(int linux_error) {
  for (const WasiErrorRow& row : kWasiErrors) {
    if (row.linux_error == linux_error) return row.error;
  }
  return linux_error;
}

// The code that the I/O status holds for `error` from a `transfer`: the Windows code of a row of
// system_error_codes.h, any other error by its Linux number, as on Linux. Example: (EISDIR,
// Transfer::kRead) gives 5; (ESRCH, Transfer::kRead) gives kUntranslatedError + 3.
constexpr std::int32_t code_of_wasi_error(int error, Transfer transfer) {
  if (error == ENOTCAPABLE) error = EACCES;
  const std::int32_t code = row_code_of_error(error, transfer);
  return code >= 0 ? code : kUntranslatedError + linux_error_number(error);
}

// The error that `code` stands for, to describe it in this C library's words: a row's, or the
// WASI number of the Linux number shown. Example: 87 gives EINVAL.
constexpr int wasi_error_of_code(std::int32_t code) {
  const int error = row_error_of_code(code);
  return error >= 0 ? error : wasi_error_number(number_shown(code));
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_WASI_ERROR_NUMBERS_H_
