// The Windows codes that a Linux build's I/O status holds for the system's error numbers.
#include "platform/system_error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/mips_error_numbers.h"
#include "tests/platform/system_error_rows.h"

namespace mixcalc::platform {
namespace {

struct Translation {
  const char* name;
  int error;
  Transfer transfer;
  std::int32_t code;
};

void PrintTo(const Translation& row, std::ostream* out) { *out << row.name; }

class SystemErrorCodeTest : public ::testing::TestWithParam<Translation> {};

TEST_P(SystemErrorCodeTest, IsTheWindowsCodeOfTheSameCondition) {
  const Translation& row = GetParam();
  EXPECT_EQ(windows_code_of_error(row.error, row.transfer), row.code);
}

constexpr Translation kTranslations[] = {
    {"no_such_file", ENOENT, Transfer::kRead, 2},
    {"not_a_folder", ENOTDIR, Transfer::kRead, 3},
    {"too_many_open_files_in_the_process", EMFILE, Transfer::kWrite, 4},
    {"too_many_open_files_in_the_system", ENFILE, Transfer::kRead, 4},
    {"access_denied", EACCES, Transfer::kRead, 5},
    {"not_permitted", EPERM, Transfer::kWrite, 5},
    {"read_only_file_system", EROFS, Transfer::kWrite, 5},
    {"a_folder_read", EISDIR, Transfer::kRead, 5},
    {"bad_descriptor", EBADF, Transfer::kRead, 6},
    {"no_memory", ENOMEM, Transfer::kRead, 8},
    {"input_output_error_on_a_write", EIO, Transfer::kWrite, 29},
    {"input_output_error_on_a_read", EIO, Transfer::kRead, 30},
    {"invalid_argument", EINVAL, Transfer::kRead, 87},
    {"no_space_left", ENOSPC, Transfer::kWrite, 112},
    {"quota_exceeded", EDQUOT, Transfer::kWrite, 112},
    {"not_implemented", ENOSYS, Transfer::kRead, 120},
    {"file_too_large", EFBIG, Transfer::kWrite, 223},
    {"reader_gone", EPIPE, Transfer::kWrite, 232},
    {"writer_gone", EPIPE, Transfer::kRead, 232},
    {"device_gone", ENXIO, Transfer::kWrite, 1167},
    {"no_such_device", ENODEV, Transfer::kRead, 1167},
    {"no_destination", EDESTADDRREQ, Transfer::kWrite, 10039},
    {"message_too_long", EMSGSIZE, Transfer::kWrite, 10040},
    {"not_supported_on_a_socket", EOPNOTSUPP, Transfer::kRead, 10045},
    {"network_down", ENETDOWN, Transfer::kWrite, 10050},
    {"network_unreachable", ENETUNREACH, Transfer::kWrite, 10051},
    {"network_reset", ENETRESET, Transfer::kRead, 10052},
    {"connection_aborted", ECONNABORTED, Transfer::kRead, 10053},
    {"connection_reset", ECONNRESET, Transfer::kRead, 10054},
    {"no_buffer_space", ENOBUFS, Transfer::kWrite, 10055},
    {"already_connected", EISCONN, Transfer::kWrite, 10056},
    {"not_connected", ENOTCONN, Transfer::kWrite, 10057},
    {"timed_out", ETIMEDOUT, Transfer::kRead, 10060},
    {"connection_refused", ECONNREFUSED, Transfer::kRead, 10061},
#ifdef EHOSTDOWN
    {"host_down", EHOSTDOWN, Transfer::kWrite, 10064},
#endif
    {"host_unreachable", EHOSTUNREACH, Transfer::kWrite, 10065},
    // Every other number stands apart, beside the system's codes.
    {"process_gone", ESRCH, Transfer::kRead, 0x20000000 + ESRCH},
    {"not_seekable", ESPIPE, Transfer::kWrite, 0x20000000 + ESPIPE},
    {"not_a_program", ENOEXEC, Transfer::kRead, 0x20000000 + ENOEXEC},
#if !MIXCALC_TEST_WASI  // WASI's own numbers: wasi_error_numbers_test.cc
    // ... under the number of every processor but MIPS, whose numbers differ from 35 on.
    {"descriptor_in_a_bad_state", EBADFD, Transfer::kRead, 0x20000000 + 77},
    {"stale_file_handle", ESTALE, Transfer::kWrite, 0x20000000 + 116},
    {"deadlock", EDEADLOCK, Transfer::kWrite, 0x20000000 + 35},
#endif
};

INSTANTIATE_TEST_SUITE_P(Rows, SystemErrorCodeTest, ::testing::ValuesIn(kTranslations),
                         [](const ::testing::TestParamInfo<Translation>& info) {
                           return std::string(info.param.name);
                         });

// On MIPS, a number that the table gives to a condition numbered otherwise there: MIPS's C
// library gives no condition that number.
bool names_nothing_here(int error) {
  if (kHostErrorNumbering != ErrorNumbering::kMips) return false;
  bool taken = false;
  for (const MipsErrorRow& row : kMipsErrors) {
    if (row.mips_error == error) return false;
    taken = taken || row.linux_error == error;
  }
  return taken;
}

// The number that `error`'s code leads back to: its own, but EDEADLOCK's, a number apart from
// EDEADLK's on MIPS, which the other processors give both.
int led_back_to(int error) {
#ifdef EDEADLOCK
  if (error == EDEADLOCK) return EDEADLK;
#endif
  return error;
}

// A number without a row is never shown as a code that stands for another condition: the text of
// the message table's, or a row's. Every number there is, not only those a read is known to give.
// It leads back to itself; EDEADLOCK, a number of its own on MIPS, to EDEADLK.
TEST(SystemErrorCodeTableTest, AnUntranslatedNumberHasACodeOfItsOwn) {
  for (int error = 1; error < 4096; ++error) {
    if (has_a_row(error) || names_nothing_here(error)) continue;
    for (Transfer transfer : {Transfer::kRead, Transfer::kWrite}) {
      const std::int32_t code = windows_code_of_error(error, transfer);
      EXPECT_FALSE(is_message_table_number(code)) << "error " << error << " gives " << code;
      EXPECT_FALSE(is_a_row_code(code)) << "error " << error << " gives " << code;
      EXPECT_EQ(error_of_windows_code(code), led_back_to(error)) << "code " << code;
    }
  }
}

TEST(SystemErrorCodeTableTest, EachCodeLeadsBackToANumberOfItsOwnCondition) {
  for (const SystemErrorRow& row : kSystemErrors) {
    const int error = error_of_windows_code(row.code);
    const Transfer transfer = row.transfer == Transfer::kEither ? Transfer::kRead : row.transfer;
    EXPECT_EQ(windows_code_of_error(error, transfer), row.code) << "code " << row.code;
  }
  EXPECT_EQ(error_of_windows_code(112), ENOSPC);
  EXPECT_EQ(error_of_windows_code(87), EINVAL);
}

}  // namespace
}  // namespace mixcalc::platform
