/*
 * Hands whole tokens to convert_token and checks whether each is accepted as a figure, the exact
 * bits of its value and the floating-point fault raised on the way. Tables cover the grammar and
 * the ends of the range, and single cases pin down where rounding happens. Two seeded runs then
 * compare many tokens with digit-by-digit long double steps and with strtold. Tests that do
 * extended arithmetic of their own keep a MaskedX87 alive around both sides of the comparison.
 */
#include "console/figure_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::console {
namespace {

using testing::float_fault_of;
using testing::hex;
using testing::MaskedX87;
using testing::to_extended;

// Passes the bytes with an explicit length. A literal argument becomes a temporary string that
// lives until the end of the calling expression, long enough for the conversion.
ConvertedToken convert(const std::string& token) {
  return convert_token(reinterpret_cast<const std::uint8_t*>(token.data()),
                       static_cast<std::int32_t>(token.size()));
}

struct GrammarCase {
  const char* token;
  long double value;
  bool is_figure;
};

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// A token that leaves the grammar still yields the digits gathered so far, without sign or scale:
// "-3.5x" gives 35 and "1.5.2" gives 15. A mantissa without digits counts as 0, so "e5" is a
// figure. Exponents of 5120 and beyond give infinity or zero directly, with no fault.
const GrammarCase kGrammarCases[] = {
    {"20", 20, true},
    {"-3.5", -3.5L, true},
    {"+7", 7, true},
    {"007", 7, true},
    {"2.5E2", 250, true},
    {"1.25e2", 125, true},
    {"1.", 1, true},
    {".5", 0.5L, true},
    {".", 0, true},
    {"-.", -0.0L, true},
    {"e5", 0, true},
    {"-0", -0.0L, true},
    {"+e-3", 0, true},
    {"1E+02", 100, true},
    {"1e-2", 0.01L, true},
    {"1e5120", kInf, true},
    {"-1e5120", -kInf, true},
    {"1e-5120", 0, true},
    {"-1e-5120", -0.0L, true},
    {"1e99999999999", kInf, true},
    {"1e-99999999999", 0, true},
    {"0e9999", 0, true},  // no digit to make infinite
    {"1e4932", 1e4932L, true},
    {"+", 0, false},
    {"-", 0, false},
    {"1e", 1, false},
    {"1e+", 1, false},
    {"e", 0, false},
    {"1,5", 1, false},
    {"1.5.2", 15, false},
    {"-3.5x", 35, false},
    {"0x10", 0, false},
    {"$1A", 0, false},
    {"12e5x", 12, false},
    {"1d5", 1, false},
    {"\xA0", 0, false},
    {"7\xA0", 7, false},
    {"inf", 0, false},
    {"1 ", 1, false},
};

TEST(FigureReaderTest, GrammarTable) {
  for (const GrammarCase& c : kGrammarCases) {
    SCOPED_TRACE(c.token);
    const std::uint32_t fault = float_fault_of([&c] {
      const ConvertedToken result = convert(c.token);
      EXPECT_EQ(result.is_figure, c.is_figure);
      // Comparing bits tells -0 from 0, which == would not.
      EXPECT_EQ(hex(result.value), hex(c.value));
    });
    EXPECT_EQ(fault, 0u);
  }
}

TEST(FigureReaderTest, ScalesBeyondTheExtendedRangeOverflow) {
  struct OverflowCase {
    const char* token;
    std::uint32_t fault;  // a token that leaves the grammar is never scaled
  };
  // 5119 lies just under the exponent that yields a quiet infinity in the grammar table, so it is
  // scaled and faults. "99999e4929" shows that the digits count as well: its exponent is below
  // 4932, but its value is about 10^4934.
  const OverflowCase cases[] = {
      {"1e5119", platform::kFaultFloatOverflow},
      {"1e4933", platform::kFaultFloatOverflow},
      {"-1e5119", platform::kFaultFloatOverflow},
      {"99999e4929", platform::kFaultFloatOverflow},
      {"1e4000e0", 0},
  };
  for (const OverflowCase& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(float_fault_of([&c] { convert(c.token); }), c.fault);
  }
}

TEST(FigureReaderTest, OneTenthIsOneDivisionRounded) {
  MaskedX87 x87;
  // Volatile keeps the compiler from working out the quotient itself, so the division runs on the
  // unit.
  volatile long double ten = 10;
  EXPECT_EQ(hex(convert("0.1").value), hex(1.0L / ten));
}

TEST(FigureReaderTest, HalfwayValueRoundsToTheDoubleAboveTheNearest) {
  MaskedX87 x87;
  // The decimal is rounded twice, first to 64 significant bits and then to 53. The first rounding
  // lands on the midpoint between two doubles, and the tie then goes to the upper one, although
  // the lower is nearer to the decimal.
  const platform::Extended value = convert("63.699268").value;
  EXPECT_EQ(hex(value), hex(std::strtold("63.699268", nullptr)));
  const double stored = platform::store_double(value);
  EXPECT_EQ(stored, std::nextafter(63.699268, 100.0)) << std::hexfloat << stored;
}

TEST(FigureReaderTest, SixtyFourDigitsAreGatheredStepByStep) {
  MaskedX87 x87;
  const std::string token(64, '9');
  // Multiplication and addition are separate steps, each rounded once m outgrows 64 bits, so the
  // result may differ from the correctly rounded value of the 64 digits.
  long double m = 0;
  for (char digit : token) {
    m = m * 10;
    m = m + (digit - '0');
  }
  EXPECT_EQ(hex(convert(token).value), hex(m));
}

// The first 19 digits are gathered in an integer; that must give the very value of the
// digit-by-digit extended steps, for every length and any later digits.
TEST(FigureReaderTest, IntegerGatheringMatchesExtendedStepsOnSeededTokens) {
  MaskedX87 x87;
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 1 to kMaxTokenLength, falling on both sides of the 19-digit limit. Nineteen
    // nines still fit in 64 bits; twenty do not.
    const int length = 1 + static_cast<int>(random() % kMaxTokenLength);
    std::string token;
    long double m = 0;
    for (int j = 0; j < length; ++j) {
      const int digit = static_cast<int>(random() % 10);
      token += static_cast<char>('0' + digit);
      m = m * 10;
      m = m + digit;
    }
    const ConvertedToken result = convert(token);
    // ASSERT ends the run at the first bad token instead of repeating the failure thousands of
    // times.
    ASSERT_TRUE(result.is_figure) << token;
    ASSERT_EQ(hex(result.value), hex(m)) << token;
  }
}

// With at most 19 digits and a scale from -27 to 27 the conversion is a single rounding, so it
// must agree with a correctly rounding conversion.
TEST(FigureReaderTest, SingleRoundingAgreesWithStrtoldOnSeededTokens) {
  MaskedX87 x87;
  std::mt19937_64 random(7);
  for (int i = 0; i < 50000; ++i) {
    // Nineteen digits stay below 2^64 and 10^27 is exact in extended format, because 5^27 is below
    // 2^63. The one multiplication or division is therefore the only step that rounds.
    const int digits = 1 + static_cast<int>(random() % 19);
    const int fraction = static_cast<int>(random() % (digits + 1));
    std::string token = random() % 2 ? "-" : "";
    for (int j = 0; j < digits; ++j) {
      // With fraction equal to digits the point comes before the first digit; with fraction 0 this
      // is never true and the token has no point.
      if (j == digits - fraction) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    const int scale = static_cast<int>(random() % 55) - 27;
    // Adding the decimals back makes the net scale the one drawn: digits 123 with fraction 2 and
    // scale 5 become "1.23e7", which is 123 * 10^5.
    const int exponent = scale + fraction;
    token += 'e';
    token += std::to_string(exponent);
    const ConvertedToken result = convert(token);
    ASSERT_TRUE(result.is_figure) << token;
    ASSERT_EQ(hex(result.value), hex(std::strtold(token.c_str(), nullptr))) << token;
  }
}

}  // namespace
}  // namespace mixcalc::console
