// The software unit against the x87 unit, operation by operation, over the edge classes of the
// extended and double formats: every result's bits and every exception flag must agree.
#include "arithmetic/soft_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "tests/support/extended_hex.h"
#include "tests/support/soft_float_cases.h"
#include "tests/support/x87_reference.h"

namespace mixcalc::arithmetic::soft {
namespace {

using testing::hex;
namespace x87 = testing::x87_reference;

using testing::describe;
using testing::EdgeValue;
using testing::kEdgeValues;
using testing::edge::kAllOnes;
using testing::edge::kBias;
using testing::edge::kNegative;
using testing::edge::kOne;

// Both pointers share one signature, so a single loop can run either unit on the same operands and
// compare the two Results. The name is used only in the failure trace.
struct BinaryOperation {
  const char* name;
  Result (*soft)(ExtendedBits, ExtendedBits);
  Result (*x87)(ExtendedBits, ExtendedBits);
};

const BinaryOperation kBinaryOperations[] = {
    {"+", add, x87::add},
    {"-", subtract, x87::subtract},
    {"*", multiply, x87::multiply},
    {"/", divide, x87::divide},
};

TEST(SoftFloatTest, BinaryOperationsOverEveryPairOfEdgeValues) {
  // Not read again: it matters by its lifetime, since it must stand around each x87 call down to
  // the end of the test.
  const x87::MaskedUnit unit;
  for (const BinaryOperation& operation : kBinaryOperations) {
    for (const EdgeValue& a : kEdgeValues) {
      for (const EdgeValue& b : kEdgeValues) {
        // Names the operands and the operator, because a mismatch otherwise shows just the two
        // described results.
        SCOPED_TRACE(std::string(a.name) + " " + operation.name + " " + b.name);
        EXPECT_EQ(describe(operation.soft(a.bits, b.bits)),
                  describe(operation.x87(a.bits, b.bits)));
      }
    }
  }
}

TEST(SoftFloatTest, MultiplyThenAddOverEveryTripleOfEdgeValues) {
  const x87::MaskedUnit unit;
  for (const EdgeValue& a : kEdgeValues) {
    for (const EdgeValue& b : kEdgeValues) {
      for (const EdgeValue& c : kEdgeValues) {
        SCOPED_TRACE(std::string(a.name) + " * " + b.name + " + " + c.name);
        EXPECT_EQ(describe(multiply_then_add(a.bits, b.bits, c.bits)),
                  describe(x87::multiply_then_add(a.bits, b.bits, c.bits)));
      }
    }
  }
}

TEST(SoftFloatTest, ComparisonsOverEveryPairOfEdgeValues) {
  const x87::MaskedUnit unit;
  // The flag goes to both units alike, and the trace prints == for true and < for false. In IEEE
  // arithmetic these differ on a quiet NaN: == raises no invalid flag, while < does.
  for (const bool quiet : {true, false}) {
    for (const EdgeValue& a : kEdgeValues) {
      for (const EdgeValue& b : kEdgeValues) {
        SCOPED_TRACE(std::string(a.name) + (quiet ? " == " : " < ") + b.name);
        EXPECT_EQ(describe(compare(a.bits, b.bits, quiet)),
                  describe(x87::compare(a.bits, b.bits, quiet)));
      }
    }
  }
}

TEST(SoftFloatTest, UnaryOperationsOverEveryEdgeValue) {
  const x87::MaskedUnit unit;
  for (const EdgeValue& a : kEdgeValues) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(describe(round_to_integer(a.bits)), describe(x87::round_to_integer(a.bits)));
    EXPECT_EQ(describe(to_double(a.bits)), describe(x87::to_double(a.bits)));
  }
}

TEST(SoftFloatTest, RoundingToAnIntegerAtEveryScale) {
  const x87::MaskedUnit unit;
  // Every binary exponent from below 1/2 to beyond 2^63, with significands that sit exactly on,
  // just below and just above each halfway point, and their negatives.
  for (int power = -3; power <= 66; ++power) {
    // At power 0, 0xC000000000000000 is 1.5, exactly halfway, and its two neighbours in the list
    // fall just below and just above. At power 1, 0xA000000000000000 is 2.5, a tie whose even
    // neighbour lies below, whereas that of 1.5 lies above.
    for (const std::uint64_t significand :
         {kOne, kOne | 1, kAllOnes, 0xC000000000000000, 0xBFFFFFFFFFFFFFFF, 0xC000000000000001,
          0xA000000000000000}) {
      for (const std::uint16_t sign : {std::uint16_t{0}, kNegative}) {
        // Sign and biased exponent share one 16-bit word. The OR cannot disturb the exponent,
        // which stays within 15 bits, and the cast is needed because the sum is an int, which
        // braces would refuse to narrow.
        const ExtendedBits a{significand, static_cast<std::uint16_t>((kBias + power) | sign)};
        SCOPED_TRACE(hex(a));
        EXPECT_EQ(describe(round_to_integer(a)), describe(x87::round_to_integer(a)));
      }
    }
  }
}

TEST(SoftFloatTest, WideningEveryKindOfDouble) {
  const x87::MaskedUnit unit;
  // Both zeros, one, subnormals from smallest to largest, the smallest normal and largest finite
  // values, the infinities, quiet NaNs, two signalling NaNs (top fraction bit clear), a NaN with a
  // payload, and 20.
  const std::uint64_t doubles[] = {
      0x0000000000000000, 0x8000000000000000, 0x3FF0000000000000, 0x0000000000000001,
      0x800FFFFFFFFFFFFF, 0x0008000000000000, 0x0010000000000000, 0x7FEFFFFFFFFFFFFF,
      0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000000,
      0x7FF0000000000001, 0xFFF7FFFFFFFFFFFF, 0x7FFC000000000123, 0x4034000000000000,
  };
  for (const std::uint64_t bits : doubles) {
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    const double value = std::bit_cast<double>(bits);
    EXPECT_EQ(describe(from_double(value)), describe(x87::from_double(value)));
  }
}

TEST(SoftFloatTest, IntegersComeInExactly) {
  // The extended significand has 64 bits, so no std::uint64_t needs rounding, not even all ones.
  // Hence bits alone are compared here, without flags, and long double must itself be the extended
  // format.
  for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{10},
                                std::uint64_t{999999999999999999}, kAllOnes, kOne}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(hex(from_uint64(n)), hex(testing::to_bits(static_cast<long double>(n))));
  }
}

}  // namespace
}  // namespace mixcalc::arithmetic::soft
