// The text of arbitrary doubles at arbitrary widths and precisions: its length and characters as
// the form implies, no floating-point fault, and a value that reads back close to the figure.
//
// Input: the double's bits (or a short decimal text for it, to reach halfway cases), the width and
// the precision, each either small or anywhere in its range.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "figures/figure_reader.h"
#include "figures/figure_text.h"
#include "fuzz/byte_provider.h"
#include "tests/support/float_test_support.h"
#include "tests/support/x87_test_support.h"

namespace {

using mixcalc::testing::to_long_double;

struct Case {
  double figure;
  std::int32_t width;
  std::int32_t precision;
};

[[noreturn]] void fail(const char* what, const Case& c, const std::string& text) {
  std::fprintf(stderr, "fuzz_formatter: %s; figure %a (%.17g), width %d, precision %d: \"%s\"\n",
               what, c.figure, c.figure, c.width, c.precision, text.c_str());
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(const std::string& text) {
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Decimal digits of the integer part of y < 2^120, by the C library's exact conversion.
std::size_t integer_digits(double y) {
  char text[64];
  return static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.0f", std::floor(y)));
}

long double power_of_ten(long long exponent) { return std::pow(10.0L, exponent); }

// Half a unit of the last shown digit plus half a unit of the 18th significant digit (the text
// is rounded half up from the digits of m * 10^17, themselves rounded), plus the few units in the
// last place that the reduction, the scaling by 10^17 and reading back each cost.
void check_reads_back(const Case& c, const std::string& text, std::string token,
                      long double shown_unit, bool fixed) {
  if (token.size() > static_cast<std::size_t>(mixcalc::figures::kMaxTokenLength)) {
    fail("more than 19 significant digits", c, text);
  }
  mixcalc::figures::ConvertedToken read{};
  const std::uint32_t fault = mixcalc::testing::float_fault_of([&read, &token] {
    read = mixcalc::figures::convert_token(reinterpret_cast<const std::uint8_t*>(token.data()),
                                           static_cast<std::int32_t>(token.size()));
  });
  if (fault != 0) fail("a fault while reading the text back", c, text);
  if (!read.is_figure) fail("the text does not read back as a figure", c, text);
  const long double value = to_long_double(read.value.bits());
  if (std::signbit(value) != std::signbit(c.figure)) fail("the sign read back", c, text);
  const long double y = std::fabs(static_cast<long double>(c.figure));
  long double unit18 = 0;
  if (y != 0) {
    // Rounded up, so a figure just below a power of ten is not held to a tighter bound.
    auto e10 = static_cast<long long>(std::floor(std::log10(y * (1 + 0x1p-50L))));
    // The fixed form leaves a figure below 10 unreduced: its places end at the 17th decimal.
    if (fixed && e10 < 0) e10 = 0;
    unit18 = power_of_ten(e10 - 17);
  }
  const long double tolerance = shown_unit / 2 + unit18 / 2 + y * 0x1p-57L;
  const long double error = std::fabs(std::fabs(value) - y);
  if (!(error <= tolerance)) {
    std::fprintf(stderr, "read back %.21Lg, error %.3Lg, tolerance %.3Lg\n", value, error,
                 tolerance);
    fail("the text reads back too far from the figure", c, text);
  }
}

void check_fixed(const Case& c, const std::string& text) {
  const std::int32_t precision =
      c.precision > mixcalc::figures::kMaxPrecision ? mixcalc::figures::kMaxPrecision : c.precision;
  const bool negative = std::signbit(c.figure);
  std::string rest = text;
  if (negative) {
    if (rest.empty() || rest[0] != '-') fail("a set sign bit without '-'", c, text);
    rest.erase(0, 1);
  }
  const std::size_t point = rest.find('.');
  const std::string integer = rest.substr(0, point);
  const std::string decimals = point == std::string::npos ? "" : rest.substr(point + 1);
  if (!all_digits(integer) || !all_digits(decimals)) fail("a character the form lacks", c, text);
  if (precision == 0
          ? point != std::string::npos
          : point == std::string::npos || decimals.size() != static_cast<std::size_t>(precision)) {
    fail("decimals other than the precision", c, text);
  }
  if (integer.empty() || (integer.size() > 1 && integer[0] == '0')) {
    fail("an integer part with a leading zero", c, text);
  }
  // The integer part has the figure's own digits, or one more where rounding carried into a
  // new place (a one followed by zeros).
  const std::size_t digits = integer_digits(std::fabs(c.figure));
  const bool carried = integer.size() == digits + 1 && integer[0] == '1' &&
                       integer.find_first_not_of('0', 1) == std::string::npos;
  if (integer.size() != digits && !carried) fail("the integer part's length", c, text);
  const std::string all = integer + decimals;
  for (std::size_t i = 19; i < all.size(); ++i) {
    if (all[i] != '0') fail("a digit other than zero past the 19th", c, text);
  }

  std::string token = text;
  if (point != std::string::npos) {
    while (token.back() == '0') token.pop_back();
    if (token.back() == '.') token.pop_back();
  }
  check_reads_back(c, text, token, power_of_ten(-precision), true);
}

void check_exponent(const Case& c, const std::string& text) {
  // In 64 bits: the width can be anything a 32-bit integer holds.
  long long places = static_cast<long long>(c.width) - 8;
  if (places < 2) places = 2;
  if (places > 18) places = 18;
  if (text.size() != static_cast<std::size_t>(places) + 8)
    fail("the exponent form's length", c, text);
  if (text[0] != (std::signbit(c.figure) ? '-' : ' ')) fail("the sign place", c, text);
  const std::size_t e = static_cast<std::size_t>(places) + 2;
  const std::string mantissa = text.substr(1, e - 1);
  if (!is_digit(mantissa[0]) || mantissa[1] != '.' || !all_digits(mantissa.substr(2)) ||
      text[e] != 'E' || (text[e + 1] != '+' && text[e + 1] != '-') ||
      !all_digits(text.substr(e + 2))) {
    fail("a character the form lacks", c, text);
  }
  if ((mantissa[0] == '0') != (c.figure == 0)) fail("the mantissa's first digit", c, text);
  if (text[e + 1] == '-' && text.substr(e + 2) == "0000") fail("a negative zero exponent", c, text);
  const long long exponent = std::atoll(text.c_str() + e + 1);
  check_reads_back(c, text, text[0] == ' ' ? text.substr(1) : text,
                   power_of_ten(exponent - (places - 1)), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mixcalc::fuzzing::ByteProvider provider(data, size);
  Case c{};
  c.width = provider.take_bool() ? provider.take_integer<std::int32_t>()
                                 : provider.take_integer_in_range<std::int32_t>(-2, 30);
  c.precision = provider.take_bool() ? provider.take_integer<std::int32_t>()
                                     : provider.take_integer_in_range<std::int32_t>(-2, 230);
  if (provider.take_bool()) {
    c.figure = std::bit_cast<double>(provider.take_integer<std::uint64_t>());
  } else {
    // Decimal figures such as 2.675 or 99.995 lie next to a halfway point of the text.
    c.figure = std::strtod(provider.take_escaped_string(40).c_str(), nullptr);
  }

  // Exactly the room the contract promises, so that a write past it is caught under the address
  // sanitizer; bytes past the length are checked to stay untouched anyway.
  std::vector<char> buffer(mixcalc::figures::kMaxFigureText, '\x7F');
  std::int32_t length = 0;
  const std::uint32_t fault = mixcalc::testing::float_fault_of([&c, &buffer, &length] {
    length = mixcalc::figures::format_figure(c.figure, c.width, c.precision, buffer.data());
  });
  if (length < 1 || length > mixcalc::figures::kMaxFigureText) fail("the length", c, "");
  const std::string text(buffer.data(), static_cast<std::size_t>(length));
  for (std::size_t i = static_cast<std::size_t>(length); i < buffer.size(); ++i) {
    if (buffer[i] != '\x7F') fail("a byte written past the length", c, text);
  }
  if (fault != 0) fail("a floating-point fault while making the text", c, text);

  if (std::isnan(c.figure)) {
    if (text != "Nan") fail("the text of a NaN", c, text);
  } else if (std::isinf(c.figure)) {
    if (text != (c.figure > 0 ? "+Inf" : "-Inf")) fail("the text of an infinity", c, text);
  } else if (c.precision < 0 || std::fabs(c.figure) >= 0x1p120) {
    check_exponent(c, text);
  } else {
    check_fixed(c, text);
  }
  return 0;
}
