// The software unit's inline path held to its general path, on every processor: where the inline
// path settles an operation, its value and flags must be the general path's, and it must settle
// the common cases it is there for.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "arithmetic/soft_float.h"
#include "tests/support/extended_hex.h"
#include "tests/support/soft_float_cases.h"

namespace mixcalc::arithmetic::soft {
namespace {

using testing::describe;
using testing::EdgeValue;
using testing::hex;
using testing::kEdgeValues;
using testing::same;
using testing::edge::kAllOnes;
using testing::edge::kBias;
using testing::edge::kNegative;
using testing::edge::kOne;

// Runs the same operands through the inline functions (fast) and the general ones, and compares
// the answers. A fast function returns whether it settled the operation and hands its answer out
// by reference; run pairs it with its general counterpart, and outcome_of records whether the two
// agree. The table of rows fixes which operands must be settled and which declined, while the
// sweeps over edge values and seeded random operands look for disagreements. Loads from a double
// take another type of operand, so they have a sweep of their own outside run.
enum class Operation {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kMultiplyThenAdd,
  kRoundToInteger,
  kToDouble,
  kEquality,
  kOrdering,
};

// The sweeps walk this list, so an enumerator missing here is left out of them. The seeded sweep
// counts by position in the list, not by the enumerator's value.
constexpr Operation kOperations[] = {
    Operation::kAdd,      Operation::kSubtract,        Operation::kMultiply,
    Operation::kDivide,   Operation::kMultiplyThenAdd, Operation::kRoundToInteger,
    Operation::kToDouble, Operation::kEquality,        Operation::kOrdering,
};

// What the inline path made of one operation beside the general path's answer.
struct Outcome {
  bool settled;
  bool agrees;  // when settled
  // Both texts stay empty unless the inline path settled the operation with a differing answer.
  std::string fast;
  std::string general;
};

// The values must come by reference. Callers pass the fast call and the variable it fills in one
// argument list, whose order of evaluation is unspecified; a copy could be taken before the call
// had filled it. The texts are built only for a disagreement, which keeps the long sweeps cheap.
template <typename Value>
Outcome outcome_of(bool settled, const Value& fast_value, const Value& general_value) {
  const bool agrees = same(fast_value, general_value);
  if (!settled || agrees) return Outcome{settled, agrees, {}, {}};
  return Outcome{settled, agrees, describe(fast_value), describe(general_value)};
}

// The inline path of `operation` on a, b (and c for multiply-then-add) against the general one.
Outcome run(Operation operation, ExtendedBits a, ExtendedBits b, ExtendedBits c) {
  Result result{};
  switch (operation) {
    case Operation::kAdd:
      return outcome_of(fast::add(a, b, result), result, general::add(a, b));
    case Operation::kSubtract:
      // The inline subtraction is an addition of the negated b, held to the general subtraction
      // itself.
      return outcome_of(fast::add(a, fast::negated(b), result), result, general::subtract(a, b));
    case Operation::kMultiply:
      return outcome_of(fast::multiply(a, b, result), result, general::multiply(a, b));
    case Operation::kDivide:
      return outcome_of(fast::divide(a, b, result), result, general::divide(a, b));
    case Operation::kMultiplyThenAdd:
      return outcome_of(fast::multiply_then_add(a, b, c, result), result,
                        general::multiply_then_add(a, b, c));
    case Operation::kRoundToInteger:
      return outcome_of(fast::round_to_integer(a, result), result, general::round_to_integer(a));
    case Operation::kToDouble: {
      DoubleResult stored{};
      return outcome_of(fast::to_double(a, stored), stored, general::to_double(a));
    }
    case Operation::kEquality:
    case Operation::kOrdering: {
      Comparison order{};
      const bool settled = fast::compare(a, b, order);
      // One inline comparison serves both operations, while the general path is told which of them
      // it is answering.
      return outcome_of(settled, order, general::compare(a, b, operation == Operation::kEquality));
    }
  }
  // Reached only by a value outside the enumerators; the empty outcome counts as not settled, so
  // agrees_with_general would accept it.
  return Outcome{};
}

const char* name_of(Operation operation) {
  switch (operation) {
    case Operation::kAdd:
      return "+";
    case Operation::kSubtract:
      return "-";
    case Operation::kMultiply:
      return "*";
    case Operation::kDivide:
      return "/";
    case Operation::kMultiplyThenAdd:
      return "* +";
    case Operation::kRoundToInteger:
      return "round";
    case Operation::kToDouble:
      return "double";
    case Operation::kEquality:
      return "==";
    case Operation::kOrdering:
      return "<";
  }
  return "?";
}

::testing::AssertionResult agrees_with_general(const Outcome& outcome) {
  // A declined operation passes, as there is no inline answer to compare. Agreement alone
  // therefore does not show that the inline path was used; the rows and the counts of the seeded
  // sweep check that.
  if (!outcome.settled || outcome.agrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "inline " << outcome.fast << ", general " << outcome.general;
}

struct FastCase {
  const char* name;
  Operation operation;
  ExtendedBits a;
  ExtendedBits b;
  // Read by multiply-then-add only; the other rows leave it empty.
  ExtendedBits c;
  bool settled;
};

constexpr ExtendedBits kZero{0, 0};
constexpr ExtendedBits kMinusZero{0, kNegative};
// kOne is a significand, the integer bit alone; this is the number 1.
constexpr ExtendedBits kOneValue{kOne, kBias};
constexpr ExtendedBits kMinusOne{kOne, kBias | kNegative};
constexpr ExtendedBits kTwo{kOne, kBias + 1};
constexpr ExtendedBits kThree{0xC000000000000000, kBias + 1};
constexpr ExtendedBits kTen{0xA000000000000000, kBias + 3};
constexpr ExtendedBits kTwoPoint5{0xA000000000000000, kBias + 1};
constexpr ExtendedBits kSmallestNormal{kOne, 1};
constexpr ExtendedBits kLargest{kAllOnes, 0x7FFE};
constexpr ExtendedBits kDenormal{0x4000000000000001, 0};
constexpr ExtendedBits kInfinity{kOne, 0x7FFF};
constexpr ExtendedBits kQuietNaN{0xC000000000000000, 0x7FFF};

// The spacing of values just above 1 is 2^-63. Adding 1.5 times 2^-63 to 1 is thus a tie between
// an odd and an even significand, and 2^-65 is too small to change the sum. Taking 2^-65 away is
// harder: below 1 the spacing is 2^-64, so it is exactly half a step, and the row expects a
// refusal. In AddendFarBelowTheProduct, 10 times 2^64 has a spacing of 16, so adding 3 leaves it
// unchanged. The last store row ties upwards to 2^1024, beyond the doubles.
const FastCase kFastCases[] = {
    {"OnePlusOne", Operation::kAdd, kOneValue, kOneValue, {}, true},
    {"OneMinusOneIsPlusZero", Operation::kAdd, kOneValue, kMinusOne, {}, true},
    {"TieBetweenOddAndEven",
     Operation::kAdd,
     kOneValue,
     {0xC000000000000000, kBias - 63},
     {},
     true},
    {"SixtyFiveBinadesDownLeavesTheSum", Operation::kAdd, kOneValue, {kOne, kBias - 65}, {}, true},
    {"SixtyFiveBinadesDownWithABorrowDeclines",
     Operation::kAdd,
     kOneValue,
     {kOne, (kBias - 65) | kNegative},
     {},
     false},
    {"SixtyFourBinadesDownDeclines", Operation::kAdd, kOneValue, {kOne | 1, kBias - 64}, {}, false},
    {"ZeroBesideANormal", Operation::kAdd, kZero, kThree, {}, true},
    {"TwoZerosDecline", Operation::kAdd, kZero, kMinusZero, {}, false},
    {"DifferenceBelowTheNormalRangeDeclines",
     Operation::kSubtract,
     kSmallestNormal,
     {0xC000000000000000, 1},
     {},
     false},
    {"SumBeyondTheRangeDeclines", Operation::kAdd, kLargest, kLargest, {}, false},
    {"DenormalOperandDeclines", Operation::kAdd, kOneValue, kDenormal, {}, false},
    {"InfinityDeclines", Operation::kSubtract, kOneValue, kInfinity, {}, false},
    {"ThreeTimesTen", Operation::kMultiply, kThree, kTen, {}, true},
    {"ZeroTimesMinusOneIsMinusZero", Operation::kMultiply, kZero, kMinusOne, {}, true},
    {"ZeroTimesZero", Operation::kMultiply, kMinusZero, kZero, {}, true},
    {"ProductBelowTheNormalRangeDeclines",
     Operation::kMultiply,
     kSmallestNormal,
     {kOne, kBias - 1},
     {},
     false},
    {"ProductBeyondTheRangeDeclines", Operation::kMultiply, kLargest, kTwo, {}, false},
    {"NaNFactorDeclines", Operation::kMultiply, kOneValue, kQuietNaN, {}, false},
    {"OneTenth", Operation::kDivide, kOneValue, kTen, {}, true},
    {"ZeroDividend", Operation::kDivide, kMinusZero, kThree, {}, true},
    {"ZeroDivisorDeclines", Operation::kDivide, kOneValue, kZero, {}, false},
    {"QuotientBelowTheNormalRangeDeclines", Operation::kDivide, kSmallestNormal, kTwo, {}, false},
    {"QuotientBeyondTheRangeDeclines", Operation::kDivide, kLargest, {kOne, kBias - 1}, {}, false},
    {"TenTimesTenPlusThree", Operation::kMultiplyThenAdd, kTen, kTen, kThree, true},
    {"AddendFarBelowTheProduct",
     Operation::kMultiplyThenAdd,
     {kOne, kBias + 64},
     kTen,
     kThree,
     true},
    {"ZeroAddend", Operation::kMultiplyThenAdd, kThree, kThree, kMinusZero, true},
    {"ProductCancelledToPlusZero",
     Operation::kMultiplyThenAdd,
     kTwo,
     kThree,
     {0xC000000000000000, (kBias + 2) | kNegative},
     true},
    {"DenormalAddendDeclines", Operation::kMultiplyThenAdd, kTwo, kThree, kDenormal, false},
    {"ProductBeyondTheRangeDeclinesTheSum", Operation::kMultiplyThenAdd, kLargest, kTen, kThree,
     false},
    {"TwoPointFiveToTwo", Operation::kRoundToInteger, kTwoPoint5, {}, {}, true},
    {"MinusTwoPointFiveToMinusTwo",
     Operation::kRoundToInteger,
     {0xA000000000000000, (kBias + 1) | kNegative},
     {},
     {},
     true},
    {"TwoToThe63IsAnInteger", Operation::kRoundToInteger, {kOne, kBias + 63}, {}, {}, true},
    {"BelowOneDeclines", Operation::kRoundToInteger, {kOne, kBias - 1}, {}, {}, false},
    {"StoreOfOnePlusHalfADoubleUlp",
     Operation::kToDouble,
     {0x8000000000000400, kBias},
     {},
     {},
     true},
    {"StoreOfTheSmallestNormalDouble", Operation::kToDouble, {kOne, kBias - 1022}, {}, {}, true},
    {"StoreBelowTheNormalDoublesDeclines",
     Operation::kToDouble,
     {0xFFFFFFFFFFFFFC00, kBias - 1023},
     {},
     {},
     false},
    {"StoreRoundingBeyondTheDoublesDeclines",
     Operation::kToDouble,
     {0xFFFFFFFFFFFFFC00, kBias + 1023},
     {},
     {},
     false},
    {"MinusZeroEqualsZero", Operation::kEquality, kMinusZero, kZero, {}, true},
    {"OneBelowTwo", Operation::kOrdering, kOneValue, kTwo, {}, true},
    {"MinusOneBelowZero", Operation::kOrdering, kMinusOne, kZero, {}, true},
    {"NaNComparisonDeclines", Operation::kOrdering, kOneValue, kQuietNaN, {}, false},
    {"DenormalComparisonDeclines", Operation::kEquality, kDenormal, kZero, {}, false},
};

class FastPathTest : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastPathTest, SettlesExactlyItsCasesAsTheGeneralPathDoes) {
  const FastCase& c = GetParam();
  const Outcome outcome = run(c.operation, c.a, c.b, c.c);
  // Checked both ways: settling a row marked false fails just as declining one marked true does.
  EXPECT_EQ(outcome.settled, c.settled);
  EXPECT_TRUE(agrees_with_general(outcome));
}

INSTANTIATE_TEST_SUITE_P(Rows, FastPathTest, ::testing::ValuesIn(kFastCases),
                         [](const ::testing::TestParamInfo<FastCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FastPathSweepTest, EveryPairOfEdgeValues) {
  for (const Operation operation : kOperations) {
    for (const EdgeValue& a : kEdgeValues) {
      for (const EdgeValue& b : kEdgeValues) {
        // The first operand doubles as the addend, so multiply-then-add computes a * b + a here;
        // the next test takes the addends independently.
        const Outcome outcome = run(operation, a.bits, b.bits, a.bits);
        EXPECT_TRUE(agrees_with_general(outcome))
            << a.name << " " << name_of(operation) << " " << b.name;
      }
    }
  }
}

TEST(FastPathSweepTest, EveryTripleOfEdgeValuesForMultiplyThenAdd) {
  for (const EdgeValue& a : kEdgeValues) {
    for (const EdgeValue& b : kEdgeValues) {
      for (const EdgeValue& c : kEdgeValues) {
        const Outcome outcome = run(Operation::kMultiplyThenAdd, a.bits, b.bits, c.bits);
        EXPECT_TRUE(agrees_with_general(outcome)) << a.name << " * " << b.name << " + " << c.name;
      }
    }
  }
}

// A random normal operand: any significand with its integer bit, the sign either way, and the
// exponent from one of the places where the inline path stops (the ends of the range, the
// double's, and near another operand's for cancellation and ties).
ExtendedBits random_normal(std::mt19937_64& random, std::int32_t near_exponent) {
  std::uniform_int_distribution<std::int32_t> offset(-70, 70);
  std::int32_t exponent = 0;
  switch (random() % 5) {
    case 0:
      exponent = 1 + static_cast<std::int32_t>(random() % 140);
      break;
    case 1:
      exponent = 0x7FFE - static_cast<std::int32_t>(random() % 140);
      break;
    case 2:
      // The reach of 70 around -1075 takes in both the smallest double, 2^-1074, and the smallest
      // normal one, 2^-1022; around 1024 it straddles the double's overflow.
      exponent = kBias + (random() % 2 == 0 ? -1075 : 1024) + offset(random);
      break;
    case 3:
      // The division truncates towards zero, so the distance is -7 to 7, and the 19 offsets from
      // -9 to 9 all give the same exponent, where cancellation is deepest.
      exponent = near_exponent + offset(random) / 10;
      break;
    default:
      exponent = 1 + static_cast<std::int32_t>(random() % 0x7FFE);
      break;
  }
  // A near exponent may lie far outside the range: two factors with exponent 1 ask for 2 - kBias.
  // Without the clamp the result could be a denormal, an infinity or a NaN, or spill into the sign
  // bit.
  exponent = std::clamp(exponent, 1, 0x7FFE);
  // The integer bit survives the mask below, as the shift is at most 63; at 63 only that bit is
  // left, a power of two.
  std::uint64_t significand = random() | kOne;
  // Short significands make exact results and ties.
  if (random() % 2 == 0) significand &= ~std::uint64_t{0} << (random() % 64);
  const auto sign = static_cast<std::uint16_t>(random() % 2 == 0 ? 0 : kNegative);
  return ExtendedBits{significand, static_cast<std::uint16_t>(exponent | sign)};
}

TEST(FastPathSweepTest, SeededNormalOperands) {
  // The seed is fixed so that a failure recurs in the same build. The distribution's algorithm is
  // up to the standard library, so another library may draw other operands.
  std::mt19937_64 random(20270119);
  int settled[std::size(kOperations)] = {};
  for (int i = 0; i < 100000; ++i) {
    const ExtendedBits a = random_normal(random, kBias);
    const ExtendedBits b = random_normal(random, a.sign_exponent & kExtendedExponentMask);
    // The addend is drawn near the product's exponent, so that the two can cancel or tie. For
    // factors 2 and 4 the sum is (kBias + 1) + (kBias + 2) - kBias = kBias + 3, the exponent of 8.
    const ExtendedBits c =
        random_normal(random, (a.sign_exponent & kExtendedExponentMask) +
                                  (b.sign_exponent & kExtendedExponentMask) - kBias);
    for (std::size_t k = 0; k < std::size(kOperations); ++k) {
      const Outcome outcome = run(kOperations[k], a, b, c);
      if (outcome.settled) ++settled[k];
      // Stops at the first disagreement, where the sweeps over edge values report each one.
      ASSERT_TRUE(agrees_with_general(outcome))
          << hex(a) << " " << name_of(kOperations[k]) << " " << hex(b) << " (c " << hex(c) << ")";
    }
  }
  // Each operation's inline path must have been taken, or nothing was compared.
  for (std::size_t k = 0; k < std::size(kOperations); ++k) {
    EXPECT_GT(settled[k], 1000) << name_of(kOperations[k]);
  }
}

// Loads have their own inline path: every normal double, and nothing else.
TEST(FastPathSweepTest, SeededDoubles) {
  std::mt19937_64 random(1074);
  for (int i = 0; i < 100000; ++i) {
    // Raw bits reach the special values too: exponent fields 0 and 0x7FF each turn up about once
    // in 2048 draws, so roughly 100 of the 100000 should be declined.
    const std::uint64_t bits = random();
    const double value = std::bit_cast<double>(bits);
    Result loaded{};
    const bool settled = fast::from_double(value, loaded);
    const auto exponent = (bits >> 52) & 0x7FF;
    // Field 0 holds the zeros and denormals, 0x7FF the infinities and NaNs. The check is exact, so
    // declining a normal double fails as well.
    ASSERT_EQ(settled, exponent != 0 && exponent != 0x7FF) << std::hex << bits;
    if (settled) {
      ASSERT_TRUE(same(loaded, general::from_double(value)))
          << std::hex << bits << ": inline " << describe(loaded) << ", general "
          << describe(general::from_double(value));
    }
  }
}

}  // namespace
}  // namespace mixcalc::arithmetic::soft
