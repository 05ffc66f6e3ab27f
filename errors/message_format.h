// The format directives of the program's messages, done without locale, heap or printf family,
// so that a report can be built in a signal context.
#ifndef MIXCALC_ERRORS_MESSAGE_FORMAT_H_
#define MIXCALC_ERRORS_MESSAGE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace mixcalc::errors {

// Digits in every base that the texts use (10 and 16), upper-case as the texts show them.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// One argument of a format: a text, a signed or an unsigned integer.
struct FormatArg {
  enum class Kind { kText, kSigned, kUnsigned };
  FormatArg(const char* text) : kind(Kind::kText), text(text) {}  // NOLINT: implicit by design
  FormatArg(std::int32_t value) : kind(Kind::kSigned), signed_value(value) {}  // NOLINT
  // Every unsigned width, so that uint32_t and uintptr_t are taken on every target.
  FormatArg(unsigned int value) : kind(Kind::kUnsigned), unsigned_value(value) {}   // NOLINT
  FormatArg(unsigned long value) : kind(Kind::kUnsigned), unsigned_value(value) {}  // NOLINT
  FormatArg(unsigned long long value)                                               // NOLINT
      : kind(Kind::kUnsigned), unsigned_value(static_cast<std::uintptr_t>(value)) {}

  Kind kind;
  union {
    const char* text;
    std::int32_t signed_value;
    std::uintptr_t unsigned_value;
  };
};

// Writes `format` to `out` with each directive replaced by the next argument: "%s" the text as it
// stands, "%d" a signed decimal, "%x" upper-case hexadecimal without leading zeros, "%p" upper-case
// hexadecimal of exactly eight digits (more only for a value that needs them). Everything else is
// copied. Stops at `capacity - 1` characters, NUL-terminates, and returns the length written.
// Example: "I/O error %d" with 104 gives "I/O error 104"; "%p" with 0x12AB0 gives "00012AB0".
std::size_t format_message(char* out, std::size_t capacity, const char* format,
                           std::initializer_list<FormatArg> args);

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_MESSAGE_FORMAT_H_
