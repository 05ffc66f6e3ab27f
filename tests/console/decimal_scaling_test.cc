// Scaling at the edges of its tables and of the extended range. Expected values are exact bits,
// from exact rational arithmetic with each documented step rounded to nearest.
#include "console/decimal_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::console {
namespace {

using testing::float_fault_of;
using testing::from_bits;
using testing::hex;
using testing::to_extended;
using testing::to_long_double;

// The expected value is given as raw extended fields: the sign in bit 15 above the biased
// exponent, then the significand with its leading bit explicit. So 1.5 is 0x3FFF and
// 0xC000000000000000.
struct ScaleCase {
  const char* name;
  long double value;
  std::int32_t scale;
  std::uint16_t sign_exponent;
  std::uint64_t significand;
};

TEST(DecimalScalingTest, StepsAtTheTablesEdges) {
  // Two rows can be checked by hand. 3 * 10^2 is 300, or 1.171875 * 2^8, hence 0x4007 and 0x96 in
  // the top byte; -2.5 * 10 is -25, or -1.5625 * 2^4, hence 0xC003 and 0xC8.
  const ScaleCase cases[] = {
      {"scale 0 leaves the value", 1.5L, 0, 0x3FFF, 0xC000000000000000},
      {"10^27, the last exact power", 1, 27, 0x4058, 0xCECB8F27F4200F3A},
      {"10^31, the last of the first table", 1, 31, 0x4065, 0xFC6F7C4045812296},
      {"10^32, the second table alone", 1, 32, 0x4069, 0x9DC5ADA82B70B59E},
      {"545: 10^1, 10^32, 10^512, each rounded", 1, 545, 0x4711, 0xAEF3996593F8DAB4},
      {"-545: divided in the same order", 1, -545, 0x38EC, 0xBB4C2CD1D1FFA9EB},
      {"-1: one rounded division", 1, -1, 0x3FFB, 0xCCCCCCCCCCCCCCCD},
      {"4932: the largest power in range", 1, 4932, 0x7FFE, 0xD72CB2A95C7EF6CD},
      {"an exact product", 3, 2, 0x4007, 0x9600000000000000},
      {"the sign kept", -2.5L, 1, 0xC003, 0xC800000000000000},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t fault = float_fault_of([&c] {
      EXPECT_EQ(hex(scale_by_power_of_ten(to_extended(c.value), c.scale)),
                hex(from_bits(c.sign_exponent, c.significand)));
    });
    // Inexact results must not count as faults: 10^-1 has to be rounded and still reports 0.
    EXPECT_EQ(fault, 0u);
  }
}

// The largest finite extended value is about 1.19 * 10^4932, so 4933 is the first power of ten out
// of range.
TEST(DecimalScalingTest, BeyondTheRangeOverflowsAboveAndFadesBelow) {
  const platform::Extended one = platform::Extended::from_uint64(1);
  EXPECT_EQ(float_fault_of([&one] { scale_by_power_of_ten(one, 4933); }),
            platform::kFaultFloatOverflow);
  {
    SCOPED_TRACE("10^-4940 is subnormal, without a fault");
    long double tiny = 0;
    EXPECT_EQ(float_fault_of([&one, &tiny] {
                tiny = to_long_double(scale_by_power_of_ten(one, -4940).bits());
              }),
              0u);
    // min() is the smallest normal value, so lying strictly between 0 and it means subnormal.
    EXPECT_GT(tiny, 0);
    EXPECT_LT(tiny, std::numeric_limits<long double>::min());
  }
  {
    SCOPED_TRACE("10^-5119 is zero, without a fault");
    // 10^-5119 is far below the smallest subnormal, about 3.6 * 10^-4951, so rounding leaves
    // positive zero.
    EXPECT_EQ(
        float_fault_of([&one] { EXPECT_EQ(hex(scale_by_power_of_ten(one, -5119)), hex(0.0L)); }),
        0u);
  }
}

}  // namespace
}  // namespace mixcalc::console
