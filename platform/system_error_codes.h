// The I/O status holds Windows codes, so that one condition gives one report on every system: a
// Linux build translates each error number as it takes it. A code means one condition: each error
// that a read, a write or the wait for one can give has the Windows code of its condition, and any
// other number N is shown as kUntranslatedError + N, a code that no Windows error and no row here
// can have, N as Linux numbers it on every processor but MIPS, whose numbers are handed on under
// those first (mips_error_numbers.h). Pure and constexpr; used by the POSIX and WASI platform
// layers only.
//
//   ENOENT                              -> 2      ERROR_FILE_NOT_FOUND
//   ENOTDIR                             -> 3      ERROR_PATH_NOT_FOUND
//   EMFILE, ENFILE                      -> 4      ERROR_TOO_MANY_OPEN_FILES
//   EACCES, EPERM, EROFS, EISDIR        -> 5      ERROR_ACCESS_DENIED
//   EBADF                               -> 6      ERROR_INVALID_HANDLE
//   ENOMEM                              -> 8      ERROR_NOT_ENOUGH_MEMORY
//   EIO on a write, on a read           -> 29, 30 ERROR_WRITE_FAULT, ERROR_READ_FAULT
//   EINVAL                              -> 87     ERROR_INVALID_PARAMETER
//   ENOSPC, EDQUOT                      -> 112    ERROR_DISK_FULL
//   ENOSYS                              -> 120    ERROR_CALL_NOT_IMPLEMENTED
//   EFBIG                               -> 223    ERROR_FILE_TOO_LARGE
//   EPIPE                               -> 232    ERROR_NO_DATA
//   ENXIO, ENODEV                       -> 1167   ERROR_DEVICE_NOT_CONNECTED
//   a socket's errors                   -> Winsock's numbers, 10000 + the BSD number:
//     EDESTADDRREQ 10039, EMSGSIZE 10040, EOPNOTSUPP 10045, ENETDOWN ... EISCONN 10050 to
//     10056, ENOTCONN 10057, ETIMEDOUT 10060, ECONNREFUSED 10061, EHOSTDOWN 10064,
//     EHOSTUNREACH 10065
//   any other N                         -> kUntranslatedError + N (EBADFD: + 77, on MIPS too)
#ifndef MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_
#define MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_

#include <cerrno>
#include <cstdint>

#include "platform/mips_error_numbers.h"

namespace mixcalc::platform {

// Windows leaves bit 29 of an error code to applications: no system code has it set.
inline constexpr std::int32_t kUntranslatedError = 0x20000000;

// Which call failed: a few conditions have one Windows code for reads and another for writes.
enum class Transfer : std::uint8_t { kRead, kWrite, kEither };

struct SystemErrorRow {
  int error;
  Transfer transfer;  // kEither: the row holds for both
  std::int32_t code;
};

// In search order.
inline constexpr SystemErrorRow kSystemErrors[] = {
    {ENOENT, Transfer::kEither, 2},
    {ENOTDIR, Transfer::kEither, 3},
    {EMFILE, Transfer::kEither, 4},
    {ENFILE, Transfer::kEither, 4},
    {EACCES, Transfer::kEither, 5},
    {EPERM, Transfer::kEither, 5},
    {EROFS, Transfer::kEither, 5},
    {EISDIR, Transfer::kEither, 5},
    {EBADF, Transfer::kEither, 6},
    {ENOMEM, Transfer::kEither, 8},
    {EIO, Transfer::kWrite, 29},
    {EIO, Transfer::kRead, 30},
    {EINVAL, Transfer::kEither, 87},
    {ENOSPC, Transfer::kEither, 112},
    {EDQUOT, Transfer::kEither, 112},
    {ENOSYS, Transfer::kEither, 120},
    {EFBIG, Transfer::kEither, 223},
    {EPIPE, Transfer::kEither, 232},
    {ENXIO, Transfer::kEither, 1167},
    {ENODEV, Transfer::kEither, 1167},
    {EDESTADDRREQ, Transfer::kEither, 10039},
    {EMSGSIZE, Transfer::kEither, 10040},
    {EOPNOTSUPP, Transfer::kEither, 10045},
    {ENETDOWN, Transfer::kEither, 10050},
    {ENETUNREACH, Transfer::kEither, 10051},
    {ENETRESET, Transfer::kEither, 10052},
    {ECONNABORTED, Transfer::kEither, 10053},
    {ECONNRESET, Transfer::kEither, 10054},
    {ENOBUFS, Transfer::kEither, 10055},
    {EISCONN, Transfer::kEither, 10056},
    {ENOTCONN, Transfer::kEither, 10057},
    {ETIMEDOUT, Transfer::kEither, 10060},
    {ECONNREFUSED, Transfer::kEither, 10061},
#ifdef EHOSTDOWN  // WASI has no number for it
    {EHOSTDOWN, Transfer::kEither, 10064},
#endif
    {EHOSTUNREACH, Transfer::kEither, 10065},
};

// The Windows code of `error`'s row for a `transfer`, or -1 when it has none.
constexpr std::int32_t row_code_of_error(int error, Transfer transfer) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.error == error && (row.transfer == Transfer::kEither || row.transfer == transfer)) {
      return row.code;
    }
  }
  return -1;
}

// The error number of the first row with `code`, or -1 when no row has it.
constexpr int row_error_of_code(std::int32_t code) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.code == code) return row.error;
  }
  return -1;
}

// The code that the I/O status holds for `error` from a `transfer` (kRead or kWrite), a number
// without a row taken as `numbering` numbers it (the rows are this build's). Example: (EIO,
// Transfer::kWrite) gives 29; (ESRCH, Transfer::kRead) gives kUntranslatedError + 3; (EBADFD,
// Transfer::kRead) gives kUntranslatedError + 77 on every processor, EBADFD being 81 on MIPS.
constexpr std::int32_t windows_code_of_error(int error, Transfer transfer,
                                             ErrorNumbering numbering = kHostErrorNumbering) {
  const std::int32_t code = row_code_of_error(error, transfer);
  return code >= 0 ? code : kUntranslatedError + linux_error_of(error, numbering);
}

// The error number that a code without a row shows. Example: kUntranslatedError + 3 gives 3.
constexpr int number_shown(std::int32_t code) {
  return code >= kUntranslatedError ? code - kUntranslatedError : code;
}

// An error number that `code` stands for, to describe it in the system's words: the first row's
// with that code, or the number shown as `numbering` numbers it. Example: 112 gives ENOSPC;
// kUntranslatedError + 3, ESRCH; kUntranslatedError + 77, EBADFD (81 on MIPS).
constexpr int error_of_windows_code(std::int32_t code,
                                    ErrorNumbering numbering = kHostErrorNumbering) {
  const int error = row_error_of_code(code);
  return error >= 0 ? error : error_of_linux_error(number_shown(code), numbering);
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_
