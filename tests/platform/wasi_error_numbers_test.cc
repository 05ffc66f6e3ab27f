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
  EXPECT_EQ(code_of_wasi_error(EINVAL, Transfer::kRead), 87);
  EXPECT_EQ(code_of_wasi_error(EISDIR, Transfer::kRead), 5);
  EXPECT_EQ(code_of_wasi_error(EIO, Transfer::kWrite), 29);
  EXPECT_EQ(code_of_wasi_error(EIO, Transfer::kRead), 30);
  EXPECT_EQ(code_of_wasi_error(EPIPE, Transfer::kRead), 232);
  EXPECT_EQ(code_of_wasi_error(ENOTCAPABLE, Transfer::kWrite), 5);
  EXPECT_EQ(code_of_wasi_error(ESRCH, Transfer::kRead), 0x20000000 + 3);
  EXPECT_EQ(code_of_wasi_error(ESPIPE, Transfer::kWrite), 0x20000000 + 29);
}

// As on Linux (SystemErrorCodeTableTest), a number without a row is shown as a code of its own
// that leads back to it.
TEST(WasiErrorNumbersTest, AnUntranslatedNumberHasACodeOfItsOwn) {
  for (const WasiErrorRow& row : kWasiErrors) {
    if (has_a_row(row.error)) continue;
    for (Transfer transfer : {Transfer::kRead, Transfer::kWrite}) {
      const std::int32_t code = code_of_wasi_error(row.error, transfer);
      EXPECT_FALSE(is_message_table_number(code)) << "error " << row.error << " gives " << code;
      EXPECT_FALSE(is_a_row_code(code)) << "error " << row.error << " gives " << code;
      EXPECT_EQ(wasi_error_of_code(code), row.error) << "code " << code;
    }
  }
}

}  // namespace
}  // namespace mixcalc::platform
