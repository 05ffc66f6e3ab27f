#include "figures/figure_text.h"

#include <bit>
#include <cstring>

#include "figures/digit_string.h"

namespace mixcalc::figures {
namespace {

// Magnitudes whose reduction reaches k = 36 (exactly those of 2^120 and more) leave the fixed form.
constexpr std::int32_t kFixedFormMaxK = 35;
// A fixed text's places after the lead digit fill a digit string; with the sign, the lead digit
// and the point they fill the text.
static_assert(kFixedFormMaxK + 1 + kMaxPrecision == kMaxPlaces);
static_assert(1 + 1 + kMaxPlaces + 1 == kMaxFigureText);
constexpr std::int32_t kMinMantissaDigits = 2;
constexpr std::int32_t kMaxMantissaDigits = 18;
constexpr std::int32_t kExponentFormExtra = 8;  // sign, point, "E", exponent sign, four digits
constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;

std::int32_t copy_text(const char* source, char* text) {
  const auto length = static_cast<std::int32_t>(std::strlen(source));
  std::memcpy(text, source, length);
  return length;
}

std::int32_t format_fixed(bool negative, const ReducedMagnitude& reduced, std::int32_t precision,
                          char* text) {
  char digits[kMaxPlaces];
  const std::int32_t integer_digits = reduced.k + 1;
  const int lead = make_digit_string(reduced.m, integer_digits + precision, digits);
  char* out = text;
  if (negative) *out++ = '-';
  if (lead != 0) *out++ = static_cast<char>('0' + lead);
  std::memcpy(out, digits, integer_digits);
  out += integer_digits;
  if (precision > 0) {
    *out++ = '.';
    std::memcpy(out, digits + integer_digits, precision);
    out += precision;
  }
  return static_cast<std::int32_t>(out - text);
}

std::int32_t format_exponent(bool negative, const ReducedMagnitude& reduced, std::int32_t width,
                             char* text) {
  // Compared before subtracting, so that the least width cannot wrap around.
  std::int32_t places = kMinMantissaDigits;
  if (width >= kMaxMantissaDigits + kExponentFormExtra) {
    places = kMaxMantissaDigits;
  } else if (width > kMinMantissaDigits + kExponentFormExtra) {
    places = width - kExponentFormExtra;
  }
  char digits[kMaxPlaces];
  std::int32_t exponent = reduced.k;
  char mantissa[kMaxMantissaDigits + 1];
  int lead = make_digit_string(reduced.m, places, digits);
  if (lead == 0) {
    std::memcpy(mantissa, digits, places);
  } else {
    // The lead digit takes the first place, so the string is rounded one place earlier rather
    // than cut there: 1.06e37 shows as 1.1E+0037.
    lead = make_digit_string(reduced.m, places - 1, digits);
    mantissa[0] = static_cast<char>('0' + lead);
    std::memcpy(mantissa + 1, digits, places - 1);
    ++exponent;
  }
  char* out = text;
  *out++ = negative ? '-' : ' ';
  *out++ = mantissa[0];
  *out++ = '.';
  std::memcpy(out, mantissa + 1, places - 1);
  out += places - 1;
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  std::int32_t magnitude = exponent < 0 ? -exponent : exponent;
  for (int i = 3; i >= 0; --i) {
    out[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  out += 4;
  return static_cast<std::int32_t>(out - text);
}

}  // namespace

std::int32_t format_figure(double figure, std::int32_t width, std::int32_t precision, char* text) {
  // Special values are told apart on the double itself: widening a signalling NaN would trap.
  const auto bits = std::bit_cast<std::uint64_t>(figure);
  const bool negative = (bits >> 63) != 0;
  if (((bits >> 52) & 0x7FF) == 0x7FF) {
    if ((bits & kDoubleFractionMask) != 0) return copy_text("Nan", text);
    return copy_text(negative ? "-Inf" : "+Inf", text);
  }
  const arithmetic::Extended y =
      arithmetic::Extended::from_double(std::bit_cast<double>(bits & ~kDoubleSignBit));

  if (precision < 0) return format_exponent(negative, reduce_magnitude(y, false), width, text);
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  const ReducedMagnitude reduced = reduce_magnitude(y, true);
  if (reduced.k > kFixedFormMaxK) return format_exponent(negative, reduced, width, text);
  return format_fixed(negative, reduced, precision, text);
}

}  // namespace mixcalc::figures
