// Linux numbers its error conditions alike on every processor but MIPS, which from 35 on keeps
// the numbers of an older system (EBADFD is 77 elsewhere, 81 there; ESTALE 116 and 151). A number
// without a Windows code is shown in the code itself (system_error_codes.h), so a MIPS build hands
// each number on under the others' number for the same condition first: one condition, one code
// on every processor. Pure and constexpr, and built on every host, so that the table's tests run
// everywhere.
//
// The rows: each condition that the two numberings number apart, in MIPS's order, as exact
// literals from Linux's headers of both. EDEADLOCK, a number of its own on MIPS, is EDEADLK
// elsewhere. EINIT (141) and EREMDEV (142), which only MIPS names, keep their numbers: no other
// processor uses them.
#ifndef MIXCALC_PLATFORM_MIPS_ERROR_NUMBERS_H_
#define MIXCALC_PLATFORM_MIPS_ERROR_NUMBERS_H_

namespace mixcalc::platform {

struct MipsErrorRow {
  const char* name;  // as the C library names it
  int mips_error;
  int linux_error;  // the number on every other processor
};

inline constexpr MipsErrorRow kMipsErrors[] = {
    {"ENOMSG", 35, 42},
    {"EIDRM", 36, 43},
    {"ECHRNG", 37, 44},
    {"EL2NSYNC", 38, 45},
    {"EL3HLT", 39, 46},
    {"EL3RST", 40, 47},
    {"ELNRNG", 41, 48},
    {"EUNATCH", 42, 49},
    {"ENOCSI", 43, 50},
    {"EL2HLT", 44, 51},
    {"EDEADLK", 45, 35},
    {"ENOLCK", 46, 37},
    {"EBADE", 50, 52},
    {"EBADR", 51, 53},
    {"EXFULL", 52, 54},
    {"ENOANO", 53, 55},
    {"EBADRQC", 54, 56},
    {"EBADSLT", 55, 57},
    {"EDEADLOCK", 56, 35},
    {"EMULTIHOP", 74, 72},
    {"EBADMSG", 77, 74},
    {"ENAMETOOLONG", 78, 36},
    {"EOVERFLOW", 79, 75},
    {"ENOTUNIQ", 80, 76},
    {"EBADFD", 81, 77},
    {"EREMCHG", 82, 78},
    {"ELIBACC", 83, 79},
    {"ELIBBAD", 84, 80},
    {"ELIBSCN", 85, 81},
    {"ELIBMAX", 86, 82},
    {"ELIBEXEC", 87, 83},
    {"EILSEQ", 88, 84},
    {"ENOSYS", 89, 38},
    {"ELOOP", 90, 40},
    {"ERESTART", 91, 85},
    {"ESTRPIPE", 92, 86},
    {"ENOTEMPTY", 93, 39},
    {"EUSERS", 94, 87},
    {"ENOTSOCK", 95, 88},
    {"EDESTADDRREQ", 96, 89},
    {"EMSGSIZE", 97, 90},
    {"EPROTOTYPE", 98, 91},
    {"ENOPROTOOPT", 99, 92},
    {"EPROTONOSUPPORT", 120, 93},
    {"ESOCKTNOSUPPORT", 121, 94},
    {"EOPNOTSUPP", 122, 95},
    {"EPFNOSUPPORT", 123, 96},
    {"EAFNOSUPPORT", 124, 97},
    {"EADDRINUSE", 125, 98},
    {"EADDRNOTAVAIL", 126, 99},
    {"ENETDOWN", 127, 100},
    {"ENETUNREACH", 128, 101},
    {"ENETRESET", 129, 102},
    {"ECONNABORTED", 130, 103},
    {"ECONNRESET", 131, 104},
    {"ENOBUFS", 132, 105},
    {"EISCONN", 133, 106},
    {"ENOTCONN", 134, 107},
    {"EUCLEAN", 135, 117},
    {"ENOTNAM", 137, 118},
    {"ENAVAIL", 138, 119},
    {"EISNAM", 139, 120},
    {"EREMOTEIO", 140, 121},
    {"ESHUTDOWN", 143, 108},
    {"ETOOMANYREFS", 144, 109},
    {"ETIMEDOUT", 145, 110},
    {"ECONNREFUSED", 146, 111},
    {"EHOSTDOWN", 147, 112},
    {"EHOSTUNREACH", 148, 113},
    {"EALREADY", 149, 114},
    {"EINPROGRESS", 150, 115},
    {"ESTALE", 151, 116},
    {"ECANCELED", 158, 125},
    {"ENOMEDIUM", 159, 123},
    {"EMEDIUMTYPE", 160, 124},
    {"ENOKEY", 161, 126},
    {"EKEYEXPIRED", 162, 127},
    {"EKEYREVOKED", 163, 128},
    {"EKEYREJECTED", 164, 129},
    {"EOWNERDEAD", 165, 130},
    {"ENOTRECOVERABLE", 166, 131},
    {"ERFKILL", 167, 132},
    {"EHWPOISON", 168, 133},
    {"EDQUOT", 1133, 122},
};

// The other processors' number for MIPS's `mips_error`; a number without a row is kept. Example:
// 81 (EBADFD) gives 77; 5 (EIO) gives 5.
constexpr int linux_number_of_mips_error(int mips_error) {
  for (const MipsErrorRow& row : kMipsErrors) {
    if (row.mips_error == mips_error) return row.linux_error;
  }
  return mips_error;
}

// MIPS's number for the other processors' `linux_error`, the first row's: 35 gives EDEADLK (45),
// not EDEADLOCK. A number without a row is kept. Example: 116 (ESTALE) gives 151.
constexpr int mips_number_of_linux_error(int linux_error) {
  for (const MipsErrorRow& row : kMipsErrors) {
    if (row.linux_error == linux_error) return row.mips_error;
  }
  return linux_error;
}

// How a build's C library numbers the errors: as Linux on every processor but MIPS, or as MIPS.
// (WASI's numbers are handed on by a table of their own: wasi_error_numbers.h.)
enum class ErrorNumbering : unsigned char { kLinux, kMips };

#if defined(__mips__)
inline constexpr ErrorNumbering kHostErrorNumbering = ErrorNumbering::kMips;
#else
inline constexpr ErrorNumbering kHostErrorNumbering = ErrorNumbering::kLinux;
#endif

// `error`, numbered as `numbering` numbers, under the number that Linux gives it on every
// processor but MIPS. Example: (81, kMips) gives 77 (EBADFD); (81, kLinux) gives 81.
constexpr int linux_error_of(int error, ErrorNumbering numbering) {
  return numbering == ErrorNumbering::kMips ? linux_number_of_mips_error(error) : error;
}

// The number that `numbering` gives Linux's `linux_error`: linux_error_of undone.
constexpr int error_of_linux_error(int linux_error, ErrorNumbering numbering) {
  return numbering == ErrorNumbering::kMips ? mips_number_of_linux_error(linux_error) : linux_error;
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_MIPS_ERROR_NUMBERS_H_
