// The I/O status holds Windows codes, so that one condition gives one report on every system: a
// Linux build translates each error number as it takes it. Pure and constexpr; used by the POSIX
// platform layer only.
//
//   ENOENT                              -> 2      ERROR_FILE_NOT_FOUND
//   ENOTDIR                             -> 3      ERROR_PATH_NOT_FOUND
//   EMFILE, ENFILE                      -> 4      ERROR_TOO_MANY_OPEN_FILES
//   EACCES, EPERM, EROFS, EISDIR        -> 5      ERROR_ACCESS_DENIED
//   EBADF                               -> 6      ERROR_INVALID_HANDLE
//   ENOMEM                              -> 8      ERROR_NOT_ENOUGH_MEMORY
//   EIO on a write, on a read           -> 29, 30 ERROR_WRITE_FAULT, ERROR_READ_FAULT
//   ENOSPC, EDQUOT                      -> 112    ERROR_DISK_FULL
//   EFBIG                               -> 223    ERROR_FILE_TOO_LARGE
//   EPIPE on a write                    -> 232    ERROR_NO_DATA
//   ENETDOWN ... EISCONN (100 to 106)   -> 10050 to 10056, Winsock's numbers
//   ENOTCONN, ETIMEDOUT                 -> 10057, 10060
//   any other                           -> itself
// Once these are translated, no error that a read or a write gives is a number of the message
// table (2 to 5, 100, 101, 106) any more.
#ifndef MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_
#define MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_

#include <cerrno>
#include <cstdint>

namespace mixcalc::platform {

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
    {ENOSPC, Transfer::kEither, 112},
    {EDQUOT, Transfer::kEither, 112},
    {EFBIG, Transfer::kEither, 223},
    {EPIPE, Transfer::kWrite, 232},
    {ENETDOWN, Transfer::kEither, 10050},
    {ENETUNREACH, Transfer::kEither, 10051},
    {ENETRESET, Transfer::kEither, 10052},
    {ECONNABORTED, Transfer::kEither, 10053},
    {ECONNRESET, Transfer::kEither, 10054},
    {ENOBUFS, Transfer::kEither, 10055},
    {EISCONN, Transfer::kEither, 10056},
    {ENOTCONN, Transfer::kEither, 10057},
    {ETIMEDOUT, Transfer::kEither, 10060},
};

// The code that the I/O status holds for `error` from a `transfer` (kRead or kWrite). Example:
// (EIO, Transfer::kWrite) gives 29; (EINVAL, Transfer::kRead) gives 22.
constexpr std::int32_t windows_code_of_error(int error, Transfer transfer) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.error == error && (row.transfer == Transfer::kEither || row.transfer == transfer)) {
      return row.code;
    }
  }
  return error;
}

// An error number that `code` stands for, to describe it in the system's words: the first row's
// with that code, or the code itself. Example: 112 gives ENOSPC.
constexpr int error_of_windows_code(std::int32_t code) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.code == code) return row.error;
  }
  return code;
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_SYSTEM_ERROR_CODES_H_
