// The software unit against the x87 unit, operation by operation, over the edge classes of the
// extended and double formats: every result's bits and every exception flag must agree.
#include "platform/soft_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/float_test_support.h"
#include "tests/support/x87_reference.h"

namespace mixcalc::platform::soft {
namespace {

using testing::hex;
namespace x87 = testing::x87_reference;

// An operand as raw bits, the significand first and then the word of sign and exponent, so that
// encodings no arithmetic would produce can be written down too.
struct Value {
  const char* name;
  ExtendedBits bits;
};

constexpr std::uint16_t kNegative = 0x8000;
// The exponent field of 1. A normal value is significand / 2^63 * 2^(field - kBias): 3 is
// 0xC000000000000000, which is 1.5, with kBias + 1.
constexpr std::uint16_t kBias = 0x3FFF;
// The extended format stores its leading bit explicitly. Alone it is a significand of exactly 1.0;
// with a nonzero exponent field and this bit clear, the encoding is one of the refused ones.
constexpr std::uint64_t kOne = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Operands that reach every path: signed zeros, denormals and the normal range's ends, values
// whose sums, products and quotients fall on a tie or next to it, the double range's edges
// (overflow, gradual underflow and ties of the store), infinities, NaNs and the encodings that
// the unit refuses.
const Value kValues[] = {
    {"+0", {0, 0}},
    {"-0", {0, kNegative}},
    {"1", {kOne, kBias}},
    {"-1", {kOne, kBias | kNegative}},
    {"1.5", {0xC000000000000000, kBias}},
    {"3", {0xC000000000000000, kBias + 1}},
    {"10", {0xA000000000000000, kBias + 3}},
    {"-7", {0xE000000000000000, (kBias + 2) | kNegative}},
    {"1 + ulp", {kOne | 1, kBias}},
    {"2 - ulp", {kAllOnes, kBias}},
    {"2^-64 (half an ulp of 1)", {kOne, kBias - 64}},
    {"1.5 * 2^-65", {0xC000000000000000, kBias - 65}},
    {"just below 2^-64", {kAllOnes, kBias - 65}},
    {"0.1", {0xCCCCCCCCCCCCCCCD, kBias - 4}},
    {"10^17", {0xB1A2BC2EC5000000, 0x4037}},
    {"2^63", {kOne, kBias + 63}},
    {"2^64", {kOne, kBias + 64}},
    {"0.5", {kOne, kBias - 1}},
    {"2.5", {0xA000000000000000, kBias + 1}},
    {"-2^62 - 0.5", {0x8000000000000001, (kBias + 62) | kNegative}},
    {"smallest normal", {kOne, 1}},
    {"-smallest normal", {kOne, 1 | kNegative}},
    {"1.5 * smallest normal", {0xC000000000000000, 1}},
    {"largest denormal", {kAllOnes >> 1, 0}},
    {"a denormal", {0x4000000000000001, 0}},
    {"smallest denormal", {1, 0}},
    {"-smallest denormal", {1, kNegative}},
    {"largest normal", {kAllOnes, 0x7FFE}},
    {"-largest normal", {kAllOnes, 0x7FFE | kNegative}},
    {"2^16383", {kOne, 0x7FFE}},
    {"2^8000", {kOne, kBias + 8000}},
    {"2^-8000", {kOne, kBias - 8000}},
    {"2^-16000 * 1.25", {0xA000000000000000, kBias - 16000}},
    {"largest double", {0xFFFFFFFFFFFFF800, kBias + 1023}},
    {"largest double + half its ulp", {0xFFFFFFFFFFFFFC00, kBias + 1023}},
    {"just below that tie", {0xFFFFFFFFFFFFFBFF, kBias + 1023}},
    {"-2^1024", {kOne, (kBias + 1024) | kNegative}},
    {"1 + half a double ulp", {0x8000000000000400, kBias}},
    {"1 + 3 half double ulps", {0x8000000000000C00, kBias}},
    {"smallest normal double", {kOne, kBias - 1022}},
    {"just below it, rounding up to it", {0xFFFFFFFFFFFFFC00, kBias - 1023}},
    {"smallest double", {kOne, kBias - 1074}},
    {"half the smallest double", {kOne, kBias - 1075}},
    {"0.75 of the smallest double", {0xC000000000000000, kBias - 1075}},
    {"1.5 of the smallest double", {0xC000000000000000, kBias - 1074}},
    {"-2^-1100", {kOne, (kBias - 1100) | kNegative}},
    {"+infinity", {kOne, 0x7FFF}},
    {"-infinity", {kOne, 0x7FFF | kNegative}},
    {"quiet NaN", {0xC000000000000000, 0x7FFF}},
    {"indefinite", {0xC000000000000000, 0xFFFF}},
    {"quiet NaN with payload", {0xC000000000000123, 0x7FFF}},
    {"negative quiet NaN with payload", {0xC000000000000123, 0xFFFF}},
    {"signalling NaN", {kOne | 1, 0x7FFF}},
    {"signalling NaN with high payload", {0xBFFFFFFFFFFFFFFF, 0xFFFF}},
    {"pseudo-denormal", {kOne | 5, 0}},
    {"unnormal", {0x4000000000000000, kBias}},
    {"pseudo-infinity", {0, 0x7FFF}},
    {"pseudo-NaN", {0x4000000000000001, 0x7FFF}},
};

// Both units' results are compared as text, so one expectation covers bits and flags together and
// a failure prints both.
std::string describe(const Result& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%s flags %02X",
                hex(ExtendedBits{r.significand, r.sign_exponent}).c_str(), r.flags);
  return text;
}

// Prints the double's bits, not its value: a comparison of values would take +0 for -0 and would
// find no NaN equal to itself.
std::string describe(const DoubleResult& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%016llX flags %02X",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(r.value)), r.flags);
  return text;
}

std::string describe(const Comparison& c) {
  char text[32];
  std::snprintf(text, sizeof text, "order %d flags %02X", static_cast<int>(c.order), c.flags);
  return text;
}

// One operation on both units, under the same signature, so the test can call either with the same
// operands.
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

// Pairs are taken in both orders, which matters for subtraction and division, and each value also
// meets itself.
TEST(SoftFloatTest, BinaryOperationsOverEveryPairOfEdgeValues) {
  const x87::MaskedUnit unit;
  for (const BinaryOperation& operation : kBinaryOperations) {
    for (const Value& a : kValues) {
      for (const Value& b : kValues) {
        SCOPED_TRACE(std::string(a.name) + " " + operation.name + " " + b.name);
        EXPECT_EQ(describe(operation.soft(a.bits, b.bits)),
                  describe(operation.x87(a.bits, b.bits)));
      }
    }
  }
}

// Reaches sums that the pairs cannot, since one operand is a product that need not be in the
// table: 1.5 * 3 gives 4.5. The work grows with the cube of the table, about 195,000 triples for
// its 58 values, so each new value is costly here.
TEST(SoftFloatTest, MultiplyThenAddOverEveryTripleOfEdgeValues) {
  const x87::MaskedUnit unit;
  for (const Value& a : kValues) {
    for (const Value& b : kValues) {
      for (const Value& c : kValues) {
        SCOPED_TRACE(std::string(a.name) + " * " + b.name + " + " + c.name);
        EXPECT_EQ(describe(multiply_then_add(a.bits, b.bits, c.bits)),
                  describe(x87::multiply_then_add(a.bits, b.bits, c.bits)));
      }
    }
  }
}

TEST(SoftFloatTest, ComparisonsOverEveryPairOfEdgeValues) {
  const x87::MaskedUnit unit;
  // On the x87, a quiet comparison raises the invalid flag for a signalling NaN but not for a
  // quiet one, while the other kind raises it for both. The trace shows them as == and <, the C
  // operators that behave so.
  for (const bool quiet : {true, false}) {
    for (const Value& a : kValues) {
      for (const Value& b : kValues) {
        SCOPED_TRACE(std::string(a.name) + (quiet ? " == " : " < ") + b.name);
        EXPECT_EQ(describe(compare(a.bits, b.bits, quiet)),
                  describe(x87::compare(a.bits, b.bits, quiet)));
      }
    }
  }
}

TEST(SoftFloatTest, UnaryOperationsOverEveryEdgeValue) {
  const x87::MaskedUnit unit;
  for (const Value& a : kValues) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(describe(round_to_integer(a.bits)), describe(x87::round_to_integer(a.bits)));
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded off and 0x400 is
    // exactly half. The largest double plus half its ulp ends in 0xC00: the last kept bit is odd,
    // so the tie goes up and overflows. Ending in 0xBFF, its neighbour stays below the tie and
    // rounds down.
    EXPECT_EQ(describe(to_double(a.bits)), describe(x87::to_double(a.bits)));
  }
}

TEST(SoftFloatTest, RoundingToAnIntegerAtEveryScale) {
  const x87::MaskedUnit unit;
  // Every binary exponent from below 1/2 to beyond 2^63, with significands that sit exactly on,
  // just below and just above each halfway point, and their negatives.
  for (int power = -3; power <= 66; ++power) {
    for (const std::uint64_t significand :
         {kOne, kOne | 1, kAllOnes, 0xC000000000000000, 0xBFFFFFFFFFFFFFFF, 0xC000000000000001,
          0xA000000000000000}) {
      // Negatives also reach minus zero: -0.25 rounds to -0, which differs from +0 only in the
      // sign bit.
      for (const std::uint16_t sign : {std::uint16_t{0}, kNegative}) {
        // The sum is at most kBias + 66, so it never reaches the sign bit. It is computed as an
        // int, and the braces would refuse to narrow it without the cast.
        const ExtendedBits a{significand, static_cast<std::uint16_t>((kBias + power) | sign)};
        SCOPED_TRACE(hex(a));
        EXPECT_EQ(describe(round_to_integer(a)), describe(x87::round_to_integer(a)));
      }
    }
  }
}

TEST(SoftFloatTest, WideningEveryKindOfDouble) {
  const x87::MaskedUnit unit;
  // Zeros, denormals, both ends of the normal range, infinities, and quiet and signalling NaNs. A
  // double's denormal is normal in the wider format and has to be shifted up: 0x0000000000000001
  // becomes kOne with the exponent field kBias - 1074.
  const std::uint64_t doubles[] = {
      0x0000000000000000, 0x8000000000000000, 0x3FF0000000000000, 0x0000000000000001,
      0x800FFFFFFFFFFFFF, 0x0008000000000000, 0x0010000000000000, 0x7FEFFFFFFFFFFFFF,
      0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000000,
      0x7FF0000000000001, 0xFFF7FFFFFFFFFFFF, 0x7FFC000000000123, 0x4034000000000000,
  };
  for (const std::uint64_t bits : doubles) {
    SCOPED_TRACE(::testing::Message() << std::hex << bits);
    // Made from bits, since a NaN's payload has to arrive unchanged.
    const double value = std::bit_cast<double>(bits);
    EXPECT_EQ(describe(from_double(value)), describe(x87::from_double(value)));
  }
}

// The reference here is the compiler's own conversion to long double, exact because the x87
// significand has 64 bits, as many as the integer. kAllOnes needs them all, kOne is already
// normalized, and zero has no leading bit to shift up. 10 becomes 0xA000000000000000 with kBias +
// 3, as in kValues.
TEST(SoftFloatTest, IntegersComeInExactly) {
  for (const std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{10},
                                std::uint64_t{999999999999999999}, kAllOnes, kOne}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(hex(from_uint64(n)), hex(testing::to_bits(static_cast<long double>(n))));
  }
}

}  // namespace
}  // namespace mixcalc::platform::soft
