// The conversion of tokens into figures, on either arithmetic unit. Expected values are exact
// bits; the oracles that need the x87's own long double are in figure_reader_oracle_test.cc.
#include "figures/figure_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "arithmetic/extended.h"
#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"

namespace mixcalc::figures {
namespace {

using arithmetic::Extended;
using arithmetic::ExtendedBits;
using testing::float_fault_of;
using testing::hex;

ConvertedToken convert(const std::string& token) {
  return convert_token(reinterpret_cast<const std::uint8_t*>(token.data()),
                       static_cast<std::int32_t>(token.size()));
}

struct GrammarCase {
  const char* token;
  ExtendedBits value;
  bool is_figure;
};

constexpr ExtendedBits kZero{0, 0};
constexpr ExtendedBits kMinusZero{0, 0x8000};
constexpr ExtendedBits kOne{0x8000000000000000, 0x3FFF};
constexpr ExtendedBits kSeven{0xE000000000000000, 0x4001};
constexpr ExtendedBits kTwelve{0xC000000000000000, 0x4002};
constexpr ExtendedBits kInfinity{0x8000000000000000, 0x7FFF};

const GrammarCase kGrammarCases[] = {
    {"20", {0xA000000000000000, 0x4003}, true},
    {"-3.5", {0xE000000000000000, 0xC000}, true},
    {"+7", kSeven, true},
    {"007", kSeven, true},
    {"2.5E2", {0xFA00000000000000, 0x4006}, true},
    {"1.25e2", {0xFA00000000000000, 0x4005}, true},
    {"1.", kOne, true},
    {".5", {0x8000000000000000, 0x3FFE}, true},
    {".", kZero, true},
    {"-.", kMinusZero, true},
    {"e5", kZero, true},
    {"-0", kMinusZero, true},
    {"+e-3", kZero, true},
    {"1E+02", {0xC800000000000000, 0x4005}, true},
    {"1e-2", {0xA3D70A3D70A3D70A, 0x3FF8}, true},
    {"1e5120", kInfinity, true},
    {"-1e5120", {0x8000000000000000, 0xFFFF}, true},
    {"1e-5120", kZero, true},
    {"-1e-5120", kMinusZero, true},
    {"1e99999999999", kInfinity, true},
    {"1e-99999999999", kZero, true},
    {"0e9999", kZero, true},  // no digit to make infinite
    {"1e4932", {0xD72CB2A95C7EF6CD, 0x7FFE}, true},
    {"+", kZero, false},
    {"-", kZero, false},
    {"1e", kOne, false},
    {"1e+", kOne, false},
    {"e", kZero, false},
    {"1,5", kOne, false},
    {"1.5.2", {0xF000000000000000, 0x4002}, false},
    {"-3.5x", {0x8C00000000000000, 0x4004}, false},
    {"0x10", kZero, false},
    {"$1A", kZero, false},
    {"12e5x", kTwelve, false},
    {"1d5", kOne, false},
    {"\xA0", kZero, false},
    {"7\xA0", kSeven, false},
    {"inf", kZero, false},
    {"1 ", kOne, false},
};

// The token spelt out in letters and digits, for the row's name: "-3.5" gives "Minus3Dot5".
std::string row_name(const std::string& token) {
  std::string name;
  for (const char c : token) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      name += c;
    } else if (c == '-') {
      name += "Minus";
    } else if (c == '+') {
      name += "Plus";
    } else if (c == '.') {
      name += "Dot";
    } else if (c == ',') {
      name += "Comma";
    } else if (c == ' ') {
      name += "Blank";
    } else {
      char byte[8];
      std::snprintf(byte, sizeof byte, "Byte%02X", static_cast<unsigned char>(c));
      name += byte;
    }
  }
  return name;
}

class FigureGrammarTest : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(FigureGrammarTest, ValueAndVerdict) {
  const GrammarCase& c = GetParam();
  const std::uint32_t fault = float_fault_of([&c] {
    const ConvertedToken result = convert(c.token);
    EXPECT_EQ(result.is_figure, c.is_figure);
    EXPECT_EQ(hex(result.value), hex(c.value));
  });
  EXPECT_EQ(fault, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, FigureGrammarTest, ::testing::ValuesIn(kGrammarCases),
                         [](const ::testing::TestParamInfo<GrammarCase>& info) {
                           return row_name(info.param.token);
                         });

struct OverflowCase {
  const char* token;
  std::uint32_t fault;  // a token that leaves the grammar is never scaled
};

const OverflowCase kOverflowCases[] = {
    {"1e5119", platform::kFaultFloatOverflow},
    {"1e4933", platform::kFaultFloatOverflow},
    {"-1e5119", platform::kFaultFloatOverflow},
    {"99999e4929", platform::kFaultFloatOverflow},
    {"1e4000e0", 0},
};

class FigureOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(FigureOverflowTest, ScalesBeyondTheExtendedRangeOverflow) {
  const OverflowCase& c = GetParam();
  EXPECT_EQ(float_fault_of([&c] { convert(c.token); }), c.fault);
}

INSTANTIATE_TEST_SUITE_P(Rows, FigureOverflowTest, ::testing::ValuesIn(kOverflowCases),
                         [](const ::testing::TestParamInfo<OverflowCase>& info) {
                           return row_name(info.param.token);
                         });

TEST(FigureReaderTest, OneTenthIsOneDivisionRounded) {
  EXPECT_EQ(hex(convert("0.1").value), hex(ExtendedBits{0xCCCCCCCCCCCCCCCD, 0x3FFB}));
}

// The figure lies just below the halfway point between two doubles, but its extended value lies
// on that point and the store rounds it to even, the double above the nearest.
TEST(FigureReaderTest, HalfwayValueRoundsToTheDoubleAboveTheNearest) {
  const Extended value = convert("63.699268").value;
  EXPECT_EQ(hex(value), hex(ExtendedBits{0xFECC0CE91C8EAC00, 0x4004}));
  const double stored = arithmetic::store_double(value);
  EXPECT_EQ(stored, std::nextafter(63.699268, 100.0)) << std::hexfloat << stored;
}

// m = m * 10, then m = m + digit, each one rounded operation of the unit.
Extended gathered_step_by_step(const std::string& digits) {
  const Extended ten = Extended::from_uint64(10);
  Extended m;
  for (const char digit : digits) {
    m = m * ten;
    m = m + Extended::from_uint64(static_cast<std::uint64_t>(digit - '0'));
  }
  return m;
}

TEST(FigureReaderTest, SixtyFourDigitsAreGatheredStepByStep) {
  const std::string token(64, '9');
  EXPECT_EQ(hex(convert(token).value), hex(ExtendedBits{0xC2781F49FFCFA6D6, 0x40D3}));
  EXPECT_EQ(hex(gathered_step_by_step(token)), hex(ExtendedBits{0xC2781F49FFCFA6D6, 0x40D3}));
}

// The first 19 digits are gathered in an integer; that must give the very value of the
// digit-by-digit extended steps, for every length and any later digits.
TEST(FigureReaderTest, IntegerGatheringMatchesExtendedStepsOnSeededTokens) {
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 20000; ++i) {
    const int length = 1 + static_cast<int>(random() % kMaxTokenLength);
    std::string token;
    for (int j = 0; j < length; ++j) token += static_cast<char>('0' + random() % 10);
    const ConvertedToken result = convert(token);
    ASSERT_TRUE(result.is_figure) << token;
    ASSERT_EQ(hex(result.value), hex(gathered_step_by_step(token))) << token;
  }
}

}  // namespace
}  // namespace mixcalc::figures
