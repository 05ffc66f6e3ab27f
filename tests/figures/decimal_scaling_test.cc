// Scaling at the edges of its tables and of the extended range, on either arithmetic unit.
// Expected values are exact bits, from exact rational arithmetic with each documented step
// rounded to nearest.
#include "figures/decimal_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The value times ten to the power of scale must give expected, to the last bit.
struct ScaleCase {
  const char* name;
  // The significand comes first, with its leading one stored, then the sign and the exponent
  // biased by 0x3FFF. So 0xC000000000000000 with 0x4000 is 1.5 times 2, or 3, and scaled by 2 it
  // must give 300.
  ExtendedBits value;
  std::int32_t scale;
  ExtendedBits expected;
};

constexpr ExtendedBits kOneBits{0x8000000000000000, 0x3FFF};

// 27 is the last exact power because 5^27 still fits in 64 bits and 5^28 does not. From there on
// the expected bits depend on the order of the rounded steps, so they need not be the nearest
// value to the true power.
const ScaleCase kScaleCases[] = {
    {"ScaleZeroLeavesTheValue", {0xC000000000000000, 0x3FFF}, 0, {0xC000000000000000, 0x3FFF}},
    {"TenTo27TheLastExactPower", kOneBits, 27, {0xCECB8F27F4200F3A, 0x4058}},
    {"TenTo31TheLastOfTheFirstTable", kOneBits, 31, {0xFC6F7C4045812296, 0x4065}},
    {"TenTo32TheSecondTableAlone", kOneBits, 32, {0x9DC5ADA82B70B59E, 0x4069}},
    {"TenTo545ThreeStepsEachRounded", kOneBits, 545, {0xAEF3996593F8DAB4, 0x4711}},
    {"TenToMinus545DividedInTheSameOrder", kOneBits, -545, {0xBB4C2CD1D1FFA9EB, 0x38EC}},
    {"TenToMinus1OneRoundedDivision", kOneBits, -1, {0xCCCCCCCCCCCCCCCD, 0x3FFB}},
    {"TenTo4932TheLargestPowerInRange", kOneBits, 4932, {0xD72CB2A95C7EF6CD, 0x7FFE}},
    {"AnExactProduct", {0xC000000000000000, 0x4000}, 2, {0x9600000000000000, 0x4007}},
    {"TheSignKept", {0xA000000000000000, 0xC000}, 1, {0xC800000000000000, 0xC003}},
};

class DecimalScalingTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DecimalScalingTest, StepsAtTheTablesEdges) {
  const ScaleCase& c = GetParam();
  // Comparing the bits lets a difference of one in the last place fail.
  const std::uint32_t fault = float_fault_of([&c] {
    EXPECT_EQ(hex(scale_by_power_of_ten(Extended::from_bits(c.value), c.scale)), hex(c.expected));
  });
  // A separate check, since a right value alone would not show that the scaling raised no fault; 0
  // stands for none.
  EXPECT_EQ(fault, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, DecimalScalingTest, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           return std::string(info.param.name);
                         });

// The largest finite value is about 1.19 times 10^4932, so 4933 is the first power of ten beyond
// it. Downwards the range ends softly, through subnormals to zero.
TEST(DecimalScalingRangeTest, BeyondTheRangeOverflowsAboveAndFadesBelow) {
  const Extended one = Extended::from_uint64(1);
  EXPECT_EQ(float_fault_of([&one] { scale_by_power_of_ten(one, 4933); }),
            platform::kFaultFloatOverflow);
  {
    SCOPED_TRACE("10^-4940 is subnormal, without a fault");
    // Starts as zero, so the check of the significand also fails if no result was stored.
    ExtendedBits tiny{};
    EXPECT_EQ(float_fault_of([&one, &tiny] { tiny = scale_by_power_of_ten(one, -4940).bits(); }),
              0u);
    // A zero exponent field with a nonzero significand is what marks a subnormal; the field also
    // holds the sign, so this asks for a positive one.
    EXPECT_EQ(tiny.sign_exponent, 0) << hex(tiny);
    EXPECT_NE(tiny.significand, 0u) << hex(tiny);
  }
  {
    SCOPED_TRACE("10^-5119 is zero, without a fault");
    EXPECT_EQ(float_fault_of([&one] {
                EXPECT_EQ(hex(scale_by_power_of_ten(one, -5119)), hex(ExtendedBits{0, 0}));
              }),
              0u);
  }
}

}  // namespace
}  // namespace mixcalc::figures
