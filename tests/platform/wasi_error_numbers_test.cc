// A WASI build's error numbers reach the I/O status as a Linux build's do.
#include "platform/wasi_error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

#include "platform/system_error_codes.h"
#include "tests/platform/system_error_rows.h"

namespace mixcalc::platform {
namespace {

TEST(WasiErrorNumbersTest, EachNumberIsLinuxsOwnOnce) {
  for (const WasiErrorRow& row : kWasiErrors) {
    for (const WasiErrorRow& other : kWasiErrors) {
      if (&row == &other) continue;
      EXPECT_NE(row.error, other.error) << row.linux_error;
      EXPECT_NE(row.linux_error, other.linux_error) << row.error;
    }
  }
}

TEST(WasiErrorNumbersTest, GiveLinuxsCodes) {
  EXPECT_EQ(code_of_wasi_error(EINVAL, Transfer::kRead), 22);
  EXPECT_EQ(code_of_wasi_error(EISDIR, Transfer::kRead), 5);
  EXPECT_EQ(code_of_wasi_error(EIO, Transfer::kWrite), 29);
  EXPECT_EQ(code_of_wasi_error(EIO, Transfer::kRead), 30);
  EXPECT_EQ(code_of_wasi_error(EPIPE, Transfer::kWrite), 232);
  EXPECT_EQ(code_of_wasi_error(EPIPE, Transfer::kRead), 32);
  EXPECT_EQ(code_of_wasi_error(ENOTCAPABLE, Transfer::kWrite), 5);
}

TEST(WasiErrorNumbersTest, NoUntranslatedErrorIsAMessageTableNumber) {
  for (const WasiErrorRow& row : kWasiErrors) {
    const int error = row.error;
    // Neither comes from a read or a write: ESRCH names a process, and EINTR is retried.
    if (has_a_row(error) || error == ESRCH || error == EINTR) continue;
    for (Transfer transfer : {Transfer::kRead, Transfer::kWrite}) {
      const std::int32_t code = code_of_wasi_error(error, transfer);
      EXPECT_FALSE(is_message_table_number(code)) << "error " << error << " gives " << code;
    }
  }
}

bool is_a_row_code(std::int32_t code) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.code == code) return true;
  }
  return false;
}

// The number an untranslated error is handed on under is described as that error, unless a row's
// code is that number too (as on Linux, where the error just read is described instead).
TEST(WasiErrorNumbersTest, EachUntranslatedNumberLeadsBackToItsError) {
  for (const WasiErrorRow& row : kWasiErrors) {
    if (has_a_row(row.error) || is_a_row_code(row.linux_error)) continue;
    EXPECT_EQ(wasi_error_of_code(code_of_wasi_error(row.error, Transfer::kRead)), row.error)
        << row.linux_error;
  }
}

}  // namespace
}  // namespace mixcalc::platform
