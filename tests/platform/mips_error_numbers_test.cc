// MIPS's error numbers handed on under those of the other processors. Each row is held to the C
// library's own number for its name: on MIPS to its MIPS number, elsewhere to the other one.
#include "platform/mips_error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/system_error_codes.h"

namespace mixcalc::platform {

// Beside the row's type, where GoogleTest looks for it.
void PrintTo(const MipsErrorRow& row, std::ostream* out) { *out << row.name; }

namespace {

struct HostNumber {
  const char* name;
  int error;
};

// This build's number of each name in the table.
constexpr HostNumber kHostNumbers[] = {
    {"ENOMSG", ENOMSG},
    {"EIDRM", EIDRM},
    {"ECHRNG", ECHRNG},
    {"EL2NSYNC", EL2NSYNC},
    {"EL3HLT", EL3HLT},
    {"EL3RST", EL3RST},
    {"ELNRNG", ELNRNG},
    {"EUNATCH", EUNATCH},
    {"ENOCSI", ENOCSI},
    {"EL2HLT", EL2HLT},
    {"EDEADLK", EDEADLK},
    {"ENOLCK", ENOLCK},
    {"EBADE", EBADE},
    {"EBADR", EBADR},
    {"EXFULL", EXFULL},
    {"ENOANO", ENOANO},
    {"EBADRQC", EBADRQC},
    {"EBADSLT", EBADSLT},
    {"EDEADLOCK", EDEADLOCK},
    {"EMULTIHOP", EMULTIHOP},
    {"EBADMSG", EBADMSG},
    {"ENAMETOOLONG", ENAMETOOLONG},
    {"EOVERFLOW", EOVERFLOW},
    {"ENOTUNIQ", ENOTUNIQ},
    {"EBADFD", EBADFD},
    {"EREMCHG", EREMCHG},
    {"ELIBACC", ELIBACC},
    {"ELIBBAD", ELIBBAD},
    {"ELIBSCN", ELIBSCN},
    {"ELIBMAX", ELIBMAX},
    {"ELIBEXEC", ELIBEXEC},
    {"EILSEQ", EILSEQ},
    {"ENOSYS", ENOSYS},
    {"ELOOP", ELOOP},
    {"ERESTART", ERESTART},
    {"ESTRPIPE", ESTRPIPE},
    {"ENOTEMPTY", ENOTEMPTY},
    {"EUSERS", EUSERS},
    {"ENOTSOCK", ENOTSOCK},
    {"EDESTADDRREQ", EDESTADDRREQ},
    {"EMSGSIZE", EMSGSIZE},
    {"EPROTOTYPE", EPROTOTYPE},
    {"ENOPROTOOPT", ENOPROTOOPT},
    {"EPROTONOSUPPORT", EPROTONOSUPPORT},
    {"ESOCKTNOSUPPORT", ESOCKTNOSUPPORT},
    {"EOPNOTSUPP", EOPNOTSUPP},
    {"EPFNOSUPPORT", EPFNOSUPPORT},
    {"EAFNOSUPPORT", EAFNOSUPPORT},
    {"EADDRINUSE", EADDRINUSE},
    {"EADDRNOTAVAIL", EADDRNOTAVAIL},
    {"ENETDOWN", ENETDOWN},
    {"ENETUNREACH", ENETUNREACH},
    {"ENETRESET", ENETRESET},
    {"ECONNABORTED", ECONNABORTED},
    {"ECONNRESET", ECONNRESET},
    {"ENOBUFS", ENOBUFS},
    {"EISCONN", EISCONN},
    {"ENOTCONN", ENOTCONN},
    {"EUCLEAN", EUCLEAN},
    {"ENOTNAM", ENOTNAM},
    {"ENAVAIL", ENAVAIL},
    {"EISNAM", EISNAM},
    {"EREMOTEIO", EREMOTEIO},
    {"ESHUTDOWN", ESHUTDOWN},
    {"ETOOMANYREFS", ETOOMANYREFS},
    {"ETIMEDOUT", ETIMEDOUT},
    {"ECONNREFUSED", ECONNREFUSED},
    {"EHOSTDOWN", EHOSTDOWN},
    {"EHOSTUNREACH", EHOSTUNREACH},
    {"EALREADY", EALREADY},
    {"EINPROGRESS", EINPROGRESS},
    {"ESTALE", ESTALE},
    {"ECANCELED", ECANCELED},
    {"ENOMEDIUM", ENOMEDIUM},
    {"EMEDIUMTYPE", EMEDIUMTYPE},
    {"ENOKEY", ENOKEY},
    {"EKEYEXPIRED", EKEYEXPIRED},
    {"EKEYREVOKED", EKEYREVOKED},
    {"EKEYREJECTED", EKEYREJECTED},
    {"EOWNERDEAD", EOWNERDEAD},
    {"ENOTRECOVERABLE", ENOTRECOVERABLE},
    {"ERFKILL", ERFKILL},
    {"EHWPOISON", EHWPOISON},
    {"EDQUOT", EDQUOT},
};

class MipsErrorRowTest : public ::testing::TestWithParam<MipsErrorRow> {};

TEST_P(MipsErrorRowTest, HoldsTheCLibrarysNumber) {
  const MipsErrorRow& row = GetParam();
  const HostNumber* host = nullptr;
  for (const HostNumber& number : kHostNumbers) {
    if (std::string_view(number.name) == row.name) host = &number;
  }
  ASSERT_NE(host, nullptr) << "no number of this build for " << row.name;
  if (kHostErrorNumbering == ErrorNumbering::kMips) {
    EXPECT_EQ(row.mips_error, host->error);
  } else {
    EXPECT_EQ(row.linux_error, host->error);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MipsErrorRowTest, ::testing::ValuesIn(kMipsErrors),
                         [](const ::testing::TestParamInfo<MipsErrorRow>& info) {
                           return std::string(info.param.name);
                         });

// Two numberings of the same conditions: each number once on each side, but EDEADLOCK, which the
// other processors give EDEADLK's number, and 1 to 34, which all share.
TEST(MipsErrorNumbersTest, EachConditionHasOneNumberOnEachSide) {
  for (const MipsErrorRow& row : kMipsErrors) {
    EXPECT_GE(row.mips_error, 35) << row.name;
    EXPECT_NE(row.mips_error, row.linux_error) << row.name;
    for (const MipsErrorRow& other : kMipsErrors) {
      if (&row == &other) continue;
      EXPECT_NE(row.mips_error, other.mips_error) << row.name << " " << other.name;
      if (std::string_view(row.name) != "EDEADLOCK" &&
          std::string_view(other.name) != "EDEADLOCK") {
        EXPECT_NE(row.linux_error, other.linux_error) << row.name << " " << other.name;
      }
    }
  }
}

TEST(MipsErrorNumbersTest, LeadBackToTheirOwnNumber) {
  for (const MipsErrorRow& row : kMipsErrors) {
    const int back = mips_number_of_linux_error(linux_number_of_mips_error(row.mips_error));
    EXPECT_EQ(back, std::string_view(row.name) == "EDEADLOCK" ? 45 : row.mips_error) << row.name;
  }
  EXPECT_EQ(linux_number_of_mips_error(5), 5);
  EXPECT_EQ(linux_number_of_mips_error(141), 141);  // EINIT, MIPS's alone
  EXPECT_EQ(mips_number_of_linux_error(5), 5);
}

// The untranslated rule shows a MIPS number as the other processors' one, on any host: the
// numbers used here have no row of system_error_codes.h in either numbering.
TEST(MipsErrorNumbersTest, GiveTheOtherProcessorsCodes) {
  constexpr int kMipsBadDescriptorState = 81;  // EBADFD
  constexpr int kMipsStaleHandle = 151;        // ESTALE
  EXPECT_EQ(windows_code_of_error(kMipsBadDescriptorState, Transfer::kRead, ErrorNumbering::kMips),
            kUntranslatedError + 77);
  EXPECT_EQ(windows_code_of_error(kMipsStaleHandle, Transfer::kWrite, ErrorNumbering::kMips),
            kUntranslatedError + 116);
  EXPECT_EQ(windows_code_of_error(77, Transfer::kRead, ErrorNumbering::kLinux),
            kUntranslatedError + 77);
  EXPECT_EQ(error_of_windows_code(kUntranslatedError + 77, ErrorNumbering::kMips),
            kMipsBadDescriptorState);
  EXPECT_EQ(error_of_windows_code(kUntranslatedError + 116, ErrorNumbering::kMips),
            kMipsStaleHandle);
  EXPECT_EQ(error_of_windows_code(kUntranslatedError + 77, ErrorNumbering::kLinux), 77);
}

}  // namespace
}  // namespace mixcalc::platform
