// The formatter's rounding where it decides the last shown decimal: figures just below and just
// above a decimal .xx5 for every count of integer digits from 1 to 20, with the expected texts
// worked out by exact decimal arithmetic from the double's exact value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "figures/figure_text.h"
#include "tests/support/float_test_support.h"

namespace mixcalc::figures {
namespace {

// The exact decimal value of a finite double above 0: digits before and after the point, the
// integer part without leading zeros ("0" below 1), the fraction without trailing zeros.
struct ExactDecimal {
  std::string integer;
  std::string fraction;
};

ExactDecimal exact_decimal(double x) {
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);
  auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;           // x = significand * 2^exponent, exactly
  std::vector<int> digits;  // least significant first
  for (; significand != 0; significand /= 10) digits.push_back(static_cast<int>(significand % 10));
  // Times 2 for each positive power; times 5 for each negative one, the point moving left.
  const int factor = exponent >= 0 ? 2 : 5;
  for (int i = 0; i < std::abs(exponent); ++i) {
    int carry = 0;
    for (int& digit : digits) {
      const int product = digit * factor + carry;
      digit = product % 10;
      carry = product / 10;
    }
    if (carry != 0) digits.push_back(carry);
  }
  const std::size_t fraction_digits = exponent >= 0 ? 0 : static_cast<std::size_t>(-exponent);
  while (digits.size() <= fraction_digits) digits.push_back(0);
  ExactDecimal decimal;
  for (std::size_t i = digits.size(); i-- > fraction_digits;) {
    if (!(decimal.integer.empty() && digits[i] == 0)) decimal.integer += char('0' + digits[i]);
  }
  if (decimal.integer.empty()) decimal.integer = "0";
  for (std::size_t i = fraction_digits; i-- > 0;) decimal.fraction += char('0' + digits[i]);
  while (!decimal.fraction.empty() && decimal.fraction.back() == '0') decimal.fraction.pop_back();
  return decimal;
}

// -1, 0 or 1 as the exact value of `x` is below, equal to or above the decimal `integer.fraction`.
int compare(double x, const std::string& integer, const std::string& fraction) {
  const ExactDecimal decimal = exact_decimal(x);
  if (decimal.integer.size() != integer.size()) {
    return decimal.integer.size() < integer.size() ? -1 : 1;
  }
  if (const int order = decimal.integer.compare(integer); order != 0) return order < 0 ? -1 : 1;
  const std::size_t width = std::max(decimal.fraction.size(), fraction.size());
  const std::string a = decimal.fraction + std::string(width - decimal.fraction.size(), '0');
  const std::string b = fraction + std::string(width - fraction.size(), '0');
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Adds one at the last digit of `digits`, the carry running left; a carry out of the first
// digit puts a new "1" in front.
void add_one(std::string& digits) {
  std::size_t i = digits.size();
  while (i-- > 0) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The text of `x` with two decimals as the formatter defines it, for 2 <= x < 10^36 whose first
// digit is 2 or more (so that the reduced value lies from 2 to 10 and k is the count of integer
// digits less one): the exact value rounded to 18 significant digits, then rounded half up at the
// second decimal. The first rounding is made by the x87 unit after one scaling step (two or more
// beyond 10^27, whose powers of ten are themselves rounded), each off by at most half a unit in
// its last place of 64 bits: a few hundredths of the 18th digit, a few tenths at most. A value
// whose digits after the 18th lie that near a tie is refused rather than judged.
::testing::AssertionResult expected_text(double x, std::string& text) {
  const ExactDecimal decimal = exact_decimal(x);
  const std::size_t integer_digits = decimal.integer.size();
  if (decimal.integer[0] < '2' || integer_digits > 36) {
    return ::testing::AssertionFailure() << "no oracle for " << std::hexfloat << x;
  }
  const std::string all = decimal.integer + decimal.fraction + std::string(40, '0');
  std::string digits = all.substr(0, 18);
  // What lies beyond the 18th digit, in ten-thousandths of its unit.
  const int rest = std::stoi(all.substr(18, 4));
  const int margin = integer_digits <= 28 ? 1500 : 3000;
  if (std::abs(rest - 5000) < margin) {
    return ::testing::AssertionFailure()
           << "the digits of " << std::hexfloat << x << " lie too near a tie: choose another";
  }
  if (rest > 5000) add_one(digits);
  if (digits.size() > 18) {
    return ::testing::AssertionFailure() << "18 nines in " << std::hexfloat << x;
  }
  const std::size_t places = integer_digits + 2;
  if (places < 18) {
    const bool up = digits[places] >= '5';
    digits.resize(places);
    if (up) add_one(digits);
  } else {
    digits += std::string(places - 18, '0');
  }
  // A carry out of the first digit adds an integer digit in front.
  const std::size_t shown_integer = digits.size() - 2;
  text = digits.substr(0, shown_integer) + "." + digits.substr(shown_integer);
  return ::testing::AssertionSuccess();
}

std::string figure_text(double figure) {
  char text[kMaxFigureText];
  const std::int32_t length = format_figure(figure, 0, 2, text);
  return std::string(text, static_cast<std::size_t>(length));
}

// The doubles on either side of the decimal `integer.fraction`.
struct Neighbours {
  double below;
  double above;
};

Neighbours neighbours(const std::string& integer, const std::string& fraction) {
  const double nearest = std::strtod((integer + "." + fraction).c_str(), nullptr);
  const int order = compare(nearest, integer, fraction);
  if (order < 0) return {nearest, std::nextafter(nearest, INFINITY)};
  if (order > 0) return {std::nextafter(nearest, 0.0), nearest};
  return {std::nextafter(nearest, 0.0), std::nextafter(nearest, INFINITY)};
}

TEST(FigureRoundingTest, JustBelowAndJustAboveAHalfAtTheSecondDecimal) {
  // The integer part and the two decimals before the 5 are digits of this string, taken further
  // on where a side's digits after the 18th lie too near a tie to be judged (the doubles around a
  // 19- or 20-digit figure are whole numbers, so only another integer part gives other ones).
  constexpr char kDigits[] = "27182818284590452353602874713526624977572470936999595749669676";
  for (std::size_t integer_digits = 1; integer_digits <= 20; ++integer_digits) {
    std::string integer;
    std::string fraction;
    Neighbours sides{};
    std::string expected_below;
    std::string expected_above;
    for (std::size_t start = 0; start + integer_digits + 2 < sizeof kDigits; ++start) {
      if (kDigits[start] < '2') continue;
      integer.assign(kDigits + start, integer_digits);
      fraction = std::string(kDigits + start + integer_digits, 2) + "5";
      sides = neighbours(integer, fraction);
      if (expected_text(sides.below, expected_below) &&
          expected_text(sides.above, expected_above)) {
        break;
      }
      expected_below.clear();
    }
    SCOPED_TRACE(::testing::Message() << integer << "." << fraction);
    ASSERT_FALSE(expected_below.empty()) << "no digits that the oracle can judge";
    for (const auto& [x, expected] :
         {std::pair{sides.below, expected_below}, std::pair{sides.above, expected_above}}) {
      SCOPED_TRACE(::testing::Message() << std::hexfloat << x);
      EXPECT_EQ(figure_text(x), expected);
      EXPECT_EQ(figure_text(-x), "-" + expected);
    }
  }
}

// Around 2^120 the fixed form gives way to the exponent form; below it, up to 37 integer digits.
TEST(FigureRoundingTest, WhereTheExponentFormTakesOver) {
  const double below_ten_to_36 = std::nextafter(1e36, 0.0);
  std::string expected;
  ASSERT_TRUE(expected_text(below_ten_to_36, expected));
  EXPECT_EQ(figure_text(below_ten_to_36), expected);
  EXPECT_EQ(expected.size(), 36u + 3u);
  EXPECT_EQ(figure_text(std::nextafter(0x1p120, 0.0)), "1329227995784915725000000000000000000.00");
  EXPECT_EQ(figure_text(0x1p120), " 1.3E+0036");
  EXPECT_EQ(figure_text(std::nextafter(0x1p120, INFINITY)), " 1.3E+0036");
}

}  // namespace
}  // namespace mixcalc::figures
