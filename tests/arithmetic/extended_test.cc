// The arithmetic unit of figures through Extended itself, in the x87 build and in the software
// build alike: the edges where a fault in either unit would pass every other test.
#include "arithmetic/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"

namespace mixcalc::arithmetic {
namespace {

using testing::float_fault_of;
using testing::hex;

// Checks Extended on edge operands, bit for bit: stores to a double, comparisons, conversions in,
// negation and conversion to an integer. Each group is a table of rows, a parameterised test and
// an instantiation that runs the test once per row. The operation runs in a callable handed to
// float_fault_of, whose code is 0 when nothing is raised, and the value comes out through a
// captured variable. row_name turns a row's name into the test's name, so names must be unique
// within a table and hold only letters, digits and underscores.
template <typename Case>
std::string row_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

constexpr ExtendedBits kOne{0x8000000000000000, 0x3FFF};
constexpr ExtendedBits kTwo{0x8000000000000000, 0x4000};
constexpr ExtendedBits kMinusZero{0, 0x8000};
constexpr ExtendedBits kQuietNaN{0xC000000000000000, 0x7FFF};
// Bit 62 is clear, which makes the NaN signalling; without the low bit the significand would be
// that of infinity.
constexpr ExtendedBits kSignallingNaN{0x8000000000000001, 0x7FFF};
// With this exponent the significand 0x8000000000000000 is exactly 2^-1075, and 0xC000000000000000
// is 1.5 times that, three quarters of the smallest double, 2^-1074.
constexpr std::uint16_t kHalfSmallestDouble = kExtendedExponentBias - 1075;  // 2^-1075

// The store of the values whose every significand bit shifts out of a double or all but one:
// half the smallest double and the binade below it.
struct StoreCase {
  const char* name;
  ExtendedBits value;
  std::uint64_t stored;  // the double's bits
};

const StoreCase kStoreCases[] = {
    {"SmallestDoubleStaysAsItIs", {0x8000000000000000, kHalfSmallestDouble + 1}, 1},
    {"JustBelowItRoundsUpToIt", {0xFFFFFFFFFFFFFFFF, kHalfSmallestDouble}, 1},
    {"ThreeQuartersOfItRoundUpToIt", {0xC000000000000000, kHalfSmallestDouble}, 1},
    {"TheFigure2Point5EMinus324RoundsUpToIt", {0x818995CE7AA0E1B2, kHalfSmallestDouble}, 1},
    {"JustAboveHalfOfItRoundsUpToIt", {0x8000000000000001, kHalfSmallestDouble}, 1},
    {"NegativeJustAboveHalfOfIt",
     {0x8000000000000001, kHalfSmallestDouble | kExtendedSignBit},
     0x8000000000000001},
    {"ExactlyHalfOfItTiesToZero", {0x8000000000000000, kHalfSmallestDouble}, 0},
    {"JustBelowHalfOfItIsZero", {0xFFFFFFFFFFFFFFFF, kHalfSmallestDouble - 1}, 0},
    {"ThreeEighthsOfItIsZero", {0xC000000000000000, kHalfSmallestDouble - 1}, 0},
    {"AQuarterOfItIsZero", {0x8000000000000000, kHalfSmallestDouble - 1}, 0},
    {"AnEighthOfItIsZero", {0x8000000000000000, kHalfSmallestDouble - 2}, 0},
};

class ExtendedStoreTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ExtendedStoreTest, DeepestSubnormalEdgeOfTheDouble) {
  const StoreCase& c = GetParam();
  // No row expects -1, so a store that never writes its result cannot pass.
  double stored = -1;
  const std::uint32_t fault =
      float_fault_of([&c, &stored] { stored = store_double(Extended::from_bits(c.value)); });
  EXPECT_EQ(fault, 0u);
  // The bits are compared because 0 and -0 are equal as doubles, and the negative row must keep
  // its sign.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(stored), c.stored) << std::hexfloat << stored;
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedStoreTest, ::testing::ValuesIn(kStoreCases),
                         row_name<StoreCase>);

// Equality is quiet but for a signalling NaN; an ordering with any NaN is an invalid operation.
struct ComparisonCase {
  const char* name;
  ExtendedBits a;
  bool ordering;  // a < b, else a == b
  ExtendedBits b;
  bool result;  // when there is no fault
  std::uint32_t fault;
};

// One and the same quiet NaN gives no fault under == but an invalid operation under <, so a unit
// that used one kind of comparison for both would fail here.
const ComparisonCase kComparisonCases[] = {
    {"SignallingNaNEqualsIsInvalid", kSignallingNaN, false, kOne, false,
     platform::kFaultFloatInvalidOperation},
    {"EqualsSignallingNaNIsInvalid", kOne, false, kSignallingNaN, false,
     platform::kFaultFloatInvalidOperation},
    {"QuietNaNEqualsItselfQuietly", kQuietNaN, false, kQuietNaN, false, 0},
    {"EqualsQuietNaNQuietly", kOne, false, kQuietNaN, false, 0},
    {"QuietNaNBelowIsInvalid", kQuietNaN, true, kOne, false, platform::kFaultFloatInvalidOperation},
    {"BelowQuietNaNIsInvalid", kOne, true, kQuietNaN, false, platform::kFaultFloatInvalidOperation},
    {"SignallingNaNBelowIsInvalid", kSignallingNaN, true, kOne, false,
     platform::kFaultFloatInvalidOperation},
    {"MinusZeroEqualsZero", kMinusZero, false, {0, 0}, true, 0},
    {"DenormalBelowTheSmallestNormal", {1, 0}, true, {0x8000000000000000, 1}, true, 0},
    {"OneNotBelowItself", kOne, true, kOne, false, 0},
    {"TwoNotBelowOne", kTwo, true, kOne, false, 0},
    {"OneNotEqualToTwo", kOne, false, kTwo, false, 0},
};

class ExtendedComparisonTest : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(ExtendedComparisonTest, InvalidOnlyWhereTheUnitSaysSo) {
  const ComparisonCase& c = GetParam();
  // Starts as the opposite of the expected answer, so a comparison that never assigns it fails.
  bool result = !c.result;
  const std::uint32_t fault = float_fault_of([&c, &result] {
    const Extended a = Extended::from_bits(c.a);
    const Extended b = Extended::from_bits(c.b);
    result = c.ordering ? a < b : a == b;
  });
  EXPECT_EQ(fault, c.fault) << std::hex << fault;
  // In the rows with a fault, result is only a filler.
  if (c.fault == 0) {
    EXPECT_EQ(result, c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedComparisonTest, ::testing::ValuesIn(kComparisonCases),
                         row_name<ComparisonCase>);

// The conversions in, whose instructions the compiler would otherwise choose: exact, and only the
// widening of a signalling NaN is invalid. Each operand comes as 64 bits, a double's or an integer.
struct ConversionCase {
  const char* name;
  Extended (*convert)(std::uint64_t operand);
  std::uint64_t operand;
  ExtendedBits result;  // when there is no fault
  std::uint32_t fault;
};

// The operand stays an integer up to here, since loading a signalling NaN as a double on the x87
// raises the invalid operation and quiets it.
Extended widen(std::uint64_t figure) {
  return Extended::from_double(std::bit_cast<double>(figure));
}
Extended from_integer(std::uint64_t n) { return Extended::from_uint64(n); }

// The integers from 2^63 up have the top bit set, which a signed 64-bit load would read as
// negative. 2^63 + 1 also needs all 64 bits of the significand, so a detour through a double would
// lose its last bit. The exponent 0x403E is 0x3FFF + 63.
const ConversionCase kConversionCases[] = {
    {"SignallingNaNFigureIsInvalid",
     widen,
     0x7FF0000000000001,
     {},
     platform::kFaultFloatInvalidOperation},
    {"NegativeQuietNaNFigureQuietly", widen, 0xFFF8000000000000, {0xC000000000000000, 0xFFFF}, 0},
    {"SmallestFigureBecomesNormal",
     widen,
     1,
     {0x8000000000000000, kExtendedExponentBias - 1074},
     0},
    {"MinusZeroFigure", widen, 0x8000000000000000, kMinusZero, 0},
    {"IntegerZero", from_integer, 0, {0, 0}, 0},
    {"IntegerTwoTo63", from_integer, 0x8000000000000000, {0x8000000000000000, 0x403E}, 0},
    {"IntegerTwoTo63PlusOne", from_integer, 0x8000000000000001, {0x8000000000000001, 0x403E}, 0},
    {"IntegerTwoTo64MinusOne", from_integer, 0xFFFFFFFFFFFFFFFF, {0xFFFFFFFFFFFFFFFF, 0x403E}, 0},
};

class ExtendedConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ExtendedConversionTest, ExactAndInvalidOnlyForASignallingNaN) {
  const ConversionCase& c = GetParam();
  ExtendedBits result{};
  const std::uint32_t fault =
      float_fault_of([&c, &result] { result = c.convert(c.operand).bits(); });
  EXPECT_EQ(fault, c.fault) << std::hex << fault;
  if (c.fault == 0) {
    EXPECT_EQ(result, c.result) << hex(result);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedConversionTest, ::testing::ValuesIn(kConversionCases),
                         row_name<ConversionCase>);

// Negation flips the sign bit of any value and raises nothing.
struct NegationCase {
  const char* name;
  ExtendedBits value;
  ExtendedBits negated;
};

// Subtracting from zero would not do: 0 - 0 gives plus zero, and a signalling NaN would raise a
// fault. Only the top bit of the second field changes, as in 0x7FFF to 0xFFFF.
const NegationCase kNegationCases[] = {
    {"SignallingNaNStaysSignalling", kSignallingNaN, {0x8000000000000001, 0xFFFF}},
    {"ZeroBecomesMinusZero", {0, 0}, kMinusZero},
    {"MinusInfinityBecomesInfinity", {0x8000000000000000, 0xFFFF}, {0x8000000000000000, 0x7FFF}},
};

class ExtendedNegationTest : public ::testing::TestWithParam<NegationCase> {};

TEST_P(ExtendedNegationTest, FlipsTheSignQuietly) {
  const NegationCase& c = GetParam();
  ExtendedBits negated{};
  const std::uint32_t fault =
      float_fault_of([&c, &negated] { negated = (-Extended::from_bits(c.value)).bits(); });
  EXPECT_EQ(fault, 0u) << std::hex << fault;
  EXPECT_EQ(negated, c.negated) << hex(negated);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedNegationTest, ::testing::ValuesIn(kNegationCases),
                         row_name<NegationCase>);

// The integers that the formatter's digit strings pass through, from zero up.
struct IntegerCase {
  const char* name;
  ExtendedBits value;
  std::uint64_t integer;
};

// The integer is the significand shifted right by 63 less the unbiased exponent. For 10^18 that
// exponent is 0x403A - 0x3FFF = 59, so 0xDE0B6B3A76400000 shifted right by 4 gives
// 0x0DE0B6B3A7640000. The last row, 2^63 - 1, is the largest that a signed 64-bit integer holds.
const IntegerCase kIntegerCases[] = {
    {"Zero", {0, 0}, 0},
    {"MinusZero", kMinusZero, 0},
    {"One", kOne, 1},
    {"Two", kTwo, 2},
    {"TenTo18", {0xDE0B6B3A76400000, 0x403A}, 1'000'000'000'000'000'000},
    {"TwoTo63MinusOne", {0xFFFFFFFFFFFFFFFE, 0x403D}, 0x7FFFFFFFFFFFFFFF},
};

class ExtendedToIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ExtendedToIntegerTest, ExactlyAndQuietly) {
  const IntegerCase& c = GetParam();
  // The complement differs from the expected integer in every bit, so a value left unwritten
  // fails.
  std::uint64_t integer = ~c.integer;
  const std::uint32_t fault =
      float_fault_of([&c, &integer] { integer = to_uint64(Extended::from_bits(c.value)); });
  EXPECT_EQ(fault, 0u) << std::hex << fault;
  EXPECT_EQ(integer, c.integer) << hex(c.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedToIntegerTest, ::testing::ValuesIn(kIntegerCases),
                         row_name<IntegerCase>);

}  // namespace
}  // namespace mixcalc::arithmetic
