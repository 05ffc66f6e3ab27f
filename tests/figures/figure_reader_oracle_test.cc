// The reader against glibc's strtold, which rounds correctly to the x87's long double: x86 only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "figures/figure_reader.h"
#include "tests/support/float_test_support.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::figures {
namespace {

using testing::hex;
using testing::MaskedX87;

ConvertedToken convert(const std::string& token) {
  return convert_token(reinterpret_cast<const std::uint8_t*>(token.data()),
                       static_cast<std::int32_t>(token.size()));
}

TEST(FigureReaderOracleTest, HalfwayValueIsTheCorrectlyRoundedOne) {
  MaskedX87 x87;
  EXPECT_EQ(hex(convert("63.699268").value), hex(std::strtold("63.699268", nullptr)));
}

// With at most 19 digits and a scale from -27 to 27 the conversion is a single rounding, so it
// must agree with a correctly rounding conversion.
TEST(FigureReaderOracleTest, SingleRoundingAgreesWithStrtoldOnSeededTokens) {
  MaskedX87 x87;
  std::mt19937_64 random(7);
  for (int i = 0; i < 50000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 19);
    const int fraction = static_cast<int>(random() % (digits + 1));
    std::string token = random() % 2 ? "-" : "";
    for (int j = 0; j < digits; ++j) {
      if (j == digits - fraction) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    const int scale = static_cast<int>(random() % 55) - 27;
    const int exponent = scale + fraction;
    token += 'e';
    token += std::to_string(exponent);
    const ConvertedToken result = convert(token);
    ASSERT_TRUE(result.is_figure) << token;
    ASSERT_EQ(hex(result.value), hex(std::strtold(token.c_str(), nullptr))) << token;
  }
}

}  // namespace
}  // namespace mixcalc::figures
