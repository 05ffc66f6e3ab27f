#include "figures/figure_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/float_test_support.h"

namespace mixcalc::figures {
namespace {

// The text as a stream writes it: blanks in front up to the width.
std::string figure_text(double figure, int width, int precision) {
  char text[kMaxFigureText];
  const std::int32_t length = format_figure(figure, width, precision, text);
  EXPECT_LE(length, kMaxFigureText);
  const std::string body(text, static_cast<std::size_t>(length));
  return std::string(width > length ? static_cast<std::size_t>(width - length) : 0, ' ') + body;
}

struct TextCase {
  double figure;
  int width;
  int precision;
  std::string text;
};

const double kBelow2To120 = std::nextafter(0x1p120, 0.0);

const TextCase kAnswerLineCases[] = {
    {3, 0, 2, "3.00"},
    {3.5, 0, 2, "3.50"},
    {5, 0, 2, "5.00"},
    {50, 0, 2, "50.00"},
    {-2.345, 0, 2, "-2.35"},
    {0.125, 0, 2, "0.13"},
    {0.625, 0, 2, "0.63"},
    {2.675, 0, 2, "2.67"},
    {1.005, 0, 2, "1.00"},
    {0.045, 0, 2, "0.05"},
    {99.995, 0, 2, "100.00"},
    {9.999, 0, 2, "10.00"},
    {0.00001, 0, 2, "0.00"},
    {-0.004, 0, 2, "-0.00"},
    {0, 0, 2, "0.00"},
    {-0.0, 0, 2, "-0.00"},
    {12.345, 0, 2, "12.35"},  // a magnitude from 10 to 16 has lead digit 1 without reduction
    {1e20, 0, 2, "100000000000000000000.00"},
    {1e35, 0, 2, "99999999999999996900000000000000000.00"},     // 18 significant digits
    {1.5e35, 0, 2, "149999999999999995300000000000000000.00"},  // 19, the most
    {0x1p64, 0, 2, "18446744073709551600.00"},
    {kBelow2To120, 0, 2, "1329227995784915725000000000000000000.00"},
    {0x1p120, 0, 2, " 1.3E+0036"},
    {2e36, 0, 2, " 2.0E+0036"},
    {1e300, 0, 2, " 1.0E+0300"},
    {-1e300, 0, 2, "-1.0E+0300"},
    {DBL_MAX, 0, 2, " 1.8E+0308"},
    {std::numeric_limits<double>::infinity(), 0, 2, "+Inf"},
    {-std::numeric_limits<double>::infinity(), 0, 2, "-Inf"},
    {std::numeric_limits<double>::quiet_NaN(), 0, 2, "Nan"},
    {-std::numeric_limits<double>::quiet_NaN(), 0, 2, "Nan"},
};

const TextCase kOtherCases[] = {
    {3.14159, 10, 2, "      3.14"},
    {-3.14159, 10, 3, "    -3.142"},
    {2.5, 0, 0, "3"},
    {0.5, 0, 0, "1"},
    {-2.5, 0, 0, "-3"},
    {-0.4, 0, 0, "-0"},
    {1e300, 20, 2, " 1.00000000000E+0300"},
    {1, 0, -1, " 1.0E+0000"},
    {0, 0, -1, " 0.0E+0000"},
    {-0.0, 0, -1, "-0.0E+0000"},
    {0.001, 0, -1, " 1.0E-0003"},
    {4.9e-324, 0, -1, " 4.9E-0324"},
    {123.456, 12, -5, " 1.235E+0002"},
    {123.456, 40, -5, "               1.23456000000000003E+0002"},  // at most 18 places
    {std::numeric_limits<double>::infinity(), 6, 2, "  +Inf"},
    {1, -5, 2, "1.00"},
    {1, -2147483647 - 1, -1, " 1.0E+0000"},  // the least width must not wrap around
    {7, 6, 2, "  7.00"},
    // A lead digit 1 takes a place, so the shown digits are rounded one place earlier.
    {1.06e37, 0, 2, " 1.1E+0037"},
    {12.5, 0, -1, " 1.3E+0001"},
    {9.96, 0, -1, " 1.0E+0001"},
};

void expect_texts(const TextCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TextCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << std::hexfloat << c.figure << " width " << c.width
                                      << " precision " << c.precision);
    const std::uint32_t fault = testing::float_fault_of(
        [&c] { EXPECT_EQ(figure_text(c.figure, c.width, c.precision), c.text); });
    EXPECT_EQ(fault, 0u);
  }
}

TEST(FigureTextTest, AnswerLineFigures) {
  expect_texts(kAnswerLineCases, std::size(kAnswerLineCases));
}

TEST(FigureTextTest, OtherWidthsAndPrecisions) {
  expect_texts(kOtherCases, std::size(kOtherCases));
}

// Signalling NaNs are handed over as their bits, so that nothing on the way loads them into the
// x87 unit: on i686 a double argument copied through the unit would raise invalid operation
// before the formatter runs, and the formatter itself must raise nothing.
TEST(FigureTextTest, SignallingNansRaiseNothing) {
  struct Case {
    const char* name;
    std::uint64_t bits;
  };
  constexpr Case kCases[] = {
      {"least payload", 0x7FF0000000000001},
      {"largest payload, negative", 0xFFF7FFFFFFFFFFFF},
      {"the library's", std::bit_cast<std::uint64_t>(std::numeric_limits<double>::signaling_NaN())},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Held in integer registers up to the call, so that the argument is stored from them.
    std::uint64_t bits = c.bits;
    asm("" : "+r"(bits));
    char text[kMaxFigureText];
    std::int32_t length = 0;
    const std::uint32_t fault = testing::float_fault_of(
        [&] { length = format_figure(std::bit_cast<double>(bits), 0, 2, text); });
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), "Nan");
    EXPECT_EQ(fault, 0u);
  }
}

TEST(FigureTextTest, PrecisionIsCappedAt216Decimals) {
  EXPECT_EQ(figure_text(1, 0, 300), "1." + std::string(216, '0'));
}

// The most places: 37 integer digits (a lead 1 and 36 more) and 216 decimals, every byte of the
// longest text there is.
TEST(FigureTextTest, TheMostPlacesFillTheLongestText) {
  const std::string integer = "1329227995784915725" + std::string(18, '0');
  ASSERT_EQ(integer.size(), 37u);
  const std::string decimals(216, '0');
  EXPECT_EQ(figure_text(kBelow2To120, 0, 216), integer + "." + decimals);
  const std::string widest = figure_text(-kBelow2To120, 0, 300);
  EXPECT_EQ(widest.size(), static_cast<std::size_t>(kMaxFigureText));
  EXPECT_EQ(widest, "-" + integer + "." + decimals);
}

// The exponent form is as long as the width kept within 10 .. 26, whatever the figure.
TEST(FigureTextTest, ExponentFormLengthIsTheWidthKeptWithin10To26) {
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  const std::int32_t widths[] = {kLeast, -1, 0, 9, 10, 11, 18, 25, 26, 27, 40, kMost};
  const double figures[] = {1, -0.0, 9.96, -1.06e37, 0x1p120, DBL_MAX, DBL_TRUE_MIN};
  for (const std::int32_t width : widths) {
    for (const double figure : figures) {
      for (const std::int32_t precision : {-1, 2}) {
        if (precision >= 0 && std::fabs(figure) < 0x1p120) continue;  // fixed form
        SCOPED_TRACE(::testing::Message() << figure << " width " << width);
        char text[kMaxFigureText];
        const std::int32_t length = format_figure(figure, width, precision, text);
        EXPECT_EQ(length, std::clamp(width, 10, 26));
      }
    }
  }
}

}  // namespace
}  // namespace mixcalc::figures
