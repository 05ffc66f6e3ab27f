/*
 * Expands a message format into the caller's buffer. One pass over the format copies plain
 * characters and turns each known directive into text through a writer that counts its output, so
 * a text too long for the buffer is cut while the pass still runs to its end.
 */
#include "errors/message_format.h"

namespace mixcalc::errors {
namespace {

constexpr int kPointerDigits = 8;

class Writer {
 public:
  // The capacity must be at least 1: with 0 the limit would wrap to the largest size and bound
  // nothing.
  Writer(char* out, std::size_t capacity) : out_(out), limit_(capacity - 1) {}

  void put(char c) {
    if (length_ < limit_) out_[length_++] = c;
  }
  void put_text(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) put(*text);
  }
  // `minimum_digits` leading zeros at least; digits in `base` (10 or 16).
  void put_unsigned(std::uintptr_t value, unsigned base, int minimum_digits) {
    // Digits are stored lowest first and sent in reverse: 0x1F with eight digits is stored as F, 1
    // and six zeros and comes out as 0000001F.
    char digits[32];
    int count = 0;
    do {
      digits[count++] = kHexDigits[value % base];
      value /= base;
    } while (value != 0);
    while (count < minimum_digits) digits[count++] = '0';
    while (count > 0) put(digits[--count]);
  }
  std::size_t finish() {
    out_[length_] = '\0';
    return length_;
  }

 private:
  char* out_;
  std::size_t limit_;
  std::size_t length_ = 0;
};

// A signed value passes through 32 bits, so that -1 shows in hexadecimal as FFFFFFFF even where
// addresses have 64 bits.
std::uintptr_t as_unsigned(const FormatArg& arg) {
  return arg.kind == FormatArg::Kind::kSigned
             ? static_cast<std::uintptr_t>(static_cast<std::uint32_t>(arg.signed_value))
             : arg.unsigned_value;
}

}  // namespace

std::size_t format_message(char* out, std::size_t capacity, const char* format,
                           std::initializer_list<FormatArg> args) {
  Writer writer(out, capacity);
  const FormatArg* arg = args.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    const char directive = p[1];
    const bool known = directive == 's' || directive == 'd' || directive == 'x' || directive == 'p';
    // A percent sign with no known directive after it, or with no argument left, is copied like
    // any character, so "%%" yields both signs.
    if (*p != '%' || !known || arg == args.end()) {
      writer.put(*p);
      continue;
    }
    ++p;
    switch (directive) {
      case 's':
        writer.put_text(arg->kind == FormatArg::Kind::kText ? arg->text : "");
        break;
      case 'd':
        if (arg->kind == FormatArg::Kind::kSigned && arg->signed_value < 0) {
          writer.put('-');
          // Widened before it is negated: -2147483648 has no positive counterpart in 32 signed
          // bits.
          writer.put_unsigned(
              0 - static_cast<std::uintptr_t>(static_cast<std::int64_t>(arg->signed_value)), 10, 1);
        } else {
          writer.put_unsigned(as_unsigned(*arg), 10, 1);
        }
        break;
      case 'x':
        writer.put_unsigned(as_unsigned(*arg), 16, 1);
        break;
      case 'p':
        writer.put_unsigned(as_unsigned(*arg), 16, kPointerDigits);
        break;
    }
    ++arg;
  }
  return writer.finish();
}

}  // namespace mixcalc::errors
