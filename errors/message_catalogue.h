// The program's numbered texts.
#ifndef MIXCALC_ERRORS_MESSAGE_CATALOGUE_H_
#define MIXCALC_ERRORS_MESSAGE_CATALOGUE_H_

#include <cstdint>

namespace mixcalc::errors {

// Each number is also a position in the catalogue's index, so a new one needs an entry there and
// must not lie below 65491, where that index begins. The numbers have gaps and are not listed in
// order.
enum MessageId : std::uint16_t {
  kMsgExternalException = 65491,
  kMsgAccessViolationInModule = 65497,
  kMsgAccessViolation = 65506,
  kMsgStackOverflow = 65508,
  kMsgControlC = 65509,
  kMsgPrivilegedInstruction = 65510,
  kMsgReportFormat = 65511,
  kMsgRead = 65516,
  kMsgWrite = 65517,
  kMsgInvalidPointer = 65504,
  kMsgOutOfMemory = 65520,
  kMsgInOutError = 65521,
  kMsgFileNotFound = 65522,
  kMsgInvalidFilename = 65523,
  kMsgTooManyOpenFiles = 65524,
  kMsgFileAccessDenied = 65525,
  kMsgReadBeyondEndOfFile = 65526,
  kMsgDiskFull = 65527,
  kMsgInvalidNumericInput = 65528,
  kMsgDivisionByZero = 65529,
  kMsgRangeCheckError = 65530,
  kMsgIntegerOverflow = 65531,
  kMsgInvalidFloatingPointOperation = 65532,
  kMsgFloatingPointDivisionByZero = 65533,
  kMsgFloatingPointOverflow = 65534,
  // The top of the 16-bit range: a greater number does not fit the underlying type and would not
  // compile.
  kMsgFloatingPointUnderflow = 65535,
};

// The text with that number; "" for a number the catalogue does not hold.
const char* load_message(MessageId id);

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_MESSAGE_CATALOGUE_H_
