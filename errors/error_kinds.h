// What each kind of fault becomes: its class, its message and its runtime error number, and the
// fault codes that select it.
#ifndef MIXCALC_ERRORS_ERROR_KINDS_H_
#define MIXCALC_ERRORS_ERROR_KINDS_H_

#include <cstddef>
#include <cstdint>

#include "errors/error_classes.h"
#include "platform/platform.h"

namespace mixcalc::errors {

// In the order of the kinds table's rows (error_kinds.cc).
enum class ErrorKind : std::uint8_t {
  kOutOfMemory,
  kInvalidPointer,
  kDivByZero,
  kRangeError,
  kIntOverflow,
  kInvalidOp,
  kZeroDivide,
  kOverflow,
  kUnderflow,
  kAccessViolation,
  kPrivilege,
  kControlC,
  kStackOverflow,
  kExternalException,  // the last
};
inline constexpr std::size_t kErrorKindCount =
    static_cast<std::size_t>(ErrorKind::kExternalException) + 1;

// The kind of a platform fault code; kExternalException for a code no row lists.
ErrorKind kind_of_fault(std::uint32_t code);

// The number that stands for the kind in the runtime error line (200 to 255).
int runtime_error_number(ErrorKind kind);

// Looks the kinds' and the I/O messages' texts up in the catalogue; until then the messages
// below are empty.
void look_up_error_texts();

// Room for an object of any error class.
struct alignas(MadeErrorClasses::kLargestAlignment) ErrorStorage {
  unsigned char bytes[MadeErrorClasses::kLargestSize];
};

// Makes the error object for a platform fault in `storage`; it holds the fault's record. An access
// violation's message names the module holding the fault address, or its address alone when no
// module holds it.
Exception* make_error_from_fault(const platform::FaultRecord& fault, ErrorStorage& storage);

// Makes the "EInOutError" for an I/O status in `storage`; it holds the status. The message is the
// status's own text where the catalogue has one, else "I/O error " and the status in decimal.
Exception* make_in_out_error(std::int32_t status, ErrorStorage& storage);

// Makes the object of a kind that needs no fault record (the memory errors).
Exception* make_error_of_kind(ErrorKind kind, ErrorStorage& storage);

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_ERROR_KINDS_H_
