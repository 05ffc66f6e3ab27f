// What the error tables' tests of every platform layer ask of the Linux rows.
#ifndef MIXCALC_TESTS_PLATFORM_SYSTEM_ERROR_ROWS_H_
#define MIXCALC_TESTS_PLATFORM_SYSTEM_ERROR_ROWS_H_

#include <cstdint>

#include "platform/system_error_codes.h"

namespace mixcalc::platform {

// The message table's own numbers: an untranslated error shown as one of them would have the text
// of another condition.
inline bool is_message_table_number(std::int32_t code) {
  return (code >= 2 && code <= 5) || code == 100 || code == 101 || code == 106;
}

inline bool has_a_row(int error) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.error == error) return true;
  }
  return false;
}

inline bool is_a_row_code(std::int32_t code) {
  for (const SystemErrorRow& row : kSystemErrors) {
    if (row.code == code) return true;
  }
  return false;
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_TESTS_PLATFORM_SYSTEM_ERROR_ROWS_H_
