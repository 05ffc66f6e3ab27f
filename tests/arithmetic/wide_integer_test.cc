// The two-word integer against the compiler's own 128-bit integer, operation by operation, over
// edge values (zero, one, all ones, single bits at the words' borders) and a seeded random set:
// every result must be the same bits.
#include "arithmetic/wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace mixcalc::arithmetic {
namespace {

// The header's example, and the largest product, worked out at compile time.
static_assert(divide_wide(TwoWordInteger{3, 5}, 4).quotient == 0xC000000000000001);
// 3 * 2^64 is 4 * 0xC000000000000000 exactly, so the low word 5 adds 1 to the quotient and leaves
// 1.
static_assert(divide_wide(TwoWordInteger{3, 5}, 4).remainder == 1);
// (2^64 - 1)^2 is 2^128 - 2^65 + 1, that is (2^64 - 2) * 2^64 + 1: high word all ones less one,
// low word 1.
static_assert(multiply_two_words(~std::uint64_t{0}, ~std::uint64_t{0}) ==
              TwoWordInteger{~std::uint64_t{0} - 1, 1});

#ifdef __SIZEOF_INT128__

using Native = NativeWideInteger;

constexpr std::uint64_t kOnes = ~std::uint64_t{0};
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// Past this many differences a test stops listing them.
constexpr int kMaxReported = 5;

// The high word is widened before the shift, since shifting a 64-bit word by 64 is undefined.
Native native_of(TwoWordInteger n) { return (Native{n.high()} << 64) | n.low(); }

TwoWordInteger two_word_of(Native n) {
  return TwoWordInteger{static_cast<std::uint64_t>(n >> 64), static_cast<std::uint64_t>(n)};
}

std::string hex(Native n) {
  // The text needs 36 characters: "0x", two groups of 16 digits, the colon and the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "0x%016llX:%016llX", static_cast<unsigned long long>(n >> 64),
                static_cast<unsigned long long>(n));
  return text;
}

// Words for the products and divisions: the edges of 64 and 32 bits, then seeded ones.
std::vector<std::uint64_t> words() {
  // Several entries sit on the border between 32-bit halves: kOnes << 32 has an empty low half,
  // and 0x8000000080000000 has the top bit of both halves set. They strain carries between half
  // words.
  std::vector<std::uint64_t> list = {
      0,        1,        2,     0xFFFFFFFF, 0x100000000, 0x100000001,       kTop,
      kTop - 1, kTop + 1, kOnes, kOnes - 1,  kOnes << 32, 0x8000000080000000};
  // A fixed seed gives the same words on each run, so a failure can be repeated.
  std::mt19937_64 random(32);
  for (int i = 0; i < 48; ++i) list.push_back(random());
  // Shifting by 0 to 63 gives words of widely varying length; plain 64-bit draws almost never have
  // many leading zeros.
  for (int i = 0; i < 16; ++i) list.push_back(random() >> (random() % 64));
  return list;
}

// 128-bit operands: zero, one, all ones, single bits at 63, 64 and 127 and their neighbours,
// then seeded ones, some with an empty word.
std::vector<Native> operands() {
  const Native one = 1;
  // The neighbours of 2^64 force a carry or borrow across the words: 2^64 - 1 plus 1 clears the
  // low word and sets bit 64.
  std::vector<Native> list = {0,
                              1,
                              ~Native{0},
                              one << 63,
                              one << 64,
                              one << 127,
                              (one << 64) - 1,
                              (one << 64) + 1,
                              (one << 127) - 1,
                              (one << 127) + 1,
                              (Native{kOnes} << 64),
                              (Native{0x5555555555555555} << 64) | 0xAAAAAAAAAAAAAAAA};
  std::mt19937_64 random(128);
  for (int i = 0; i < 48; ++i) list.push_back((Native{random()} << 64) | random());
  for (int i = 0; i < 8; ++i) list.push_back(Native{random()});
  for (int i = 0; i < 8; ++i) list.push_back(Native{random()} << 64);
  return list;
}

// A binary operation in both forms; a comparison gives 0 or 1.
struct BinaryCase {
  // Becomes part of the generated test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  Native (*native)(Native, Native);
  TwoWordInteger (*two_word)(TwoWordInteger, TwoWordInteger);
};

using T = TwoWordInteger;
// The lambdas capture nothing and so convert to plain function pointers. Sums and differences wrap
// modulo 2^128 in both forms: 0 - 1 is all ones.
const BinaryCase kBinaryCases[] = {
    {"Add", [](Native a, Native b) { return a + b; }, [](T a, T b) { return a + b; }},
    {"Subtract", [](Native a, Native b) { return a - b; }, [](T a, T b) { return a - b; }},
    {"Or", [](Native a, Native b) { return a | b; }, [](T a, T b) { return a | b; }},
    {"And", [](Native a, Native b) { return a & b; }, [](T a, T b) { return a & b; }},
    {"Equal", [](Native a, Native b) { return Native{a == b}; },
     [](T a, T b) { return T{a == b}; }},
    {"NotEqual", [](Native a, Native b) { return Native{a != b}; },
     [](T a, T b) { return T{a != b}; }},
    {"Less", [](Native a, Native b) { return Native{a < b}; }, [](T a, T b) { return T{a < b}; }},
    {"LessOrEqual", [](Native a, Native b) { return Native{a <= b}; },
     [](T a, T b) { return T{a <= b}; }},
    {"Greater", [](Native a, Native b) { return Native{a > b}; },
     [](T a, T b) { return T{a > b}; }},
    {"GreaterOrEqual", [](Native a, Native b) { return Native{a >= b}; },
     [](T a, T b) { return T{a >= b}; }},
};

// Adds nothing of its own; TEST_P needs a fixture class that carries the parameter.
class WideBinaryTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(WideBinaryTest, AgreesWithTheNativeTypeOnEveryPair) {
  const BinaryCase& operation = GetParam();
  const std::vector<Native> values = operands();
  int reported = 0;
  for (const Native a : values) {
    for (const Native b : values) {
      const Native want = operation.native(a, b);
      // The result goes back to the native type before it is compared, so the check does not lean
      // on the two-word comparisons, which are themselves under test.
      const Native got = native_of(operation.two_word(two_word_of(a), two_word_of(b)));
      // The short circuit counts just the mismatches, and printing stops after kMaxReported: seven
      // mismatches give five messages and a count of 7.
      if (got != want && ++reported <= kMaxReported) {
        ADD_FAILURE() << hex(a) << " " << operation.name << " " << hex(b) << ": " << hex(got)
                      << ", native " << hex(want);
      }
    }
  }
  // Fails with the full count, including mismatches that were not printed.
  EXPECT_EQ(reported, 0);
}

// Each table row becomes a test of its own, so one wrong operation does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rows, WideBinaryTest, ::testing::ValuesIn(kBinaryCases),
                         [](const ::testing::TestParamInfo<BinaryCase>& info) {
                           return std::string(info.param.name);
                         });

// A shift in both forms, by every amount from 0 to 127.
struct ShiftCase {
  const char* name;
  Native (*native)(Native, int);
  // The distance is a plain int in both forms, as the operators are called with it.
  TwoWordInteger (*two_word)(TwoWordInteger, int);
};

// The in-place rows change their own by-value copy and return it, which tests the compound
// operators without touching the caller's operand.
const ShiftCase kShiftCases[] = {
    {"Left", [](Native a, int n) { return a << n; }, [](T a, int n) { return a << n; }},
    {"Right", [](Native a, int n) { return a >> n; }, [](T a, int n) { return a >> n; }},
    {"LeftInPlace", [](Native a, int n) { return a <<= n; }, [](T a, int n) { return a <<= n; }},
    {"RightInPlace", [](Native a, int n) { return a >>= n; }, [](T a, int n) { return a >>= n; }},
};

class WideShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(WideShiftTest, AgreesWithTheNativeTypeAtEveryDistance) {
  const ShiftCase& shift = GetParam();
  int reported = 0;
  for (const Native a : operands()) {
    // 127 is the last distance allowed, as shifting a 128-bit native integer by 128 is undefined.
    // At 0 nothing crosses between the words, and at 64 one word moves whole into the other.
    for (int n = 0; n < 128; ++n) {
      const Native want = shift.native(a, n);
      const Native got = native_of(shift.two_word(two_word_of(a), n));
      if (got != want && ++reported <= kMaxReported) {
        ADD_FAILURE() << hex(a) << " " << shift.name << " by " << n << ": " << hex(got)
                      << ", native " << hex(want);
      }
    }
  }
  EXPECT_EQ(reported, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, WideShiftTest, ::testing::ValuesIn(kShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(WideIntegerTest, ProductOfEveryPairOfWords) {
  const std::vector<std::uint64_t> list = words();
  int reported = 0;
  for (const std::uint64_t a : list) {
    for (const std::uint64_t b : list) {
      // Widening one factor makes the whole multiplication 128 bits wide; a product of two plain
      // words would lose its high half.
      const Native want = Native{a} * b;
      const Native got = native_of(multiply_two_words(a, b));
      if (got != want && ++reported <= kMaxReported) {
        ADD_FAILURE() << std::hex << a << " * " << b << ": " << hex(got) << ", native "
                      << hex(want);
      }
    }
  }
  EXPECT_EQ(reported, 0);
}

// Every divisor with high words that make the quotient as small, as large and as ordinary as it
// can be, under low words from the edges and the seeded set.
TEST(WideIntegerTest, DivisionWhoseQuotientFitsAWord) {
  const std::vector<std::uint64_t> list = words();
  std::mt19937_64 random(64);
  int reported = 0;
  for (const std::uint64_t d : list) {
    // Division by zero is undefined, and d - 1 below would wrap round to the largest word.
    if (d == 0) continue;
    // Each high word is less than d, which is what makes the quotient fit. With high = d - 1 and
    // low all ones, n is d * 2^64 - 1 and the quotient is 2^64 - 1, the largest possible. For d =
    // 1 all four choices are 0.
    for (const std::uint64_t high : {std::uint64_t{0}, d - 1, d / 2, random() % d}) {
      for (const std::uint64_t low : list) {
        const Native n = (Native{high} << 64) | low;
        const WideQuotient want{static_cast<std::uint64_t>(n / d),
                                static_cast<std::uint64_t>(n % d)};
        const WideQuotient got = divide_wide(two_word_of(n), d);
        if ((got.quotient != want.quotient || got.remainder != want.remainder) &&
            ++reported <= kMaxReported) {
          ADD_FAILURE() << hex(n) << " / " << std::hex << d << ": " << got.quotient << " rest "
                        << got.remainder << ", native " << want.quotient << " rest "
                        << want.remainder;
        }
      }
    }
  }
  EXPECT_EQ(reported, 0);
}

TEST(WideIntegerTest, LeadingZerosAndConversions) {
  std::vector<Native> values = operands();
  // Each power of two and the value just below it differ by one in their leading zeros; bit 0
  // contributes 1 and 0.
  for (int bit = 0; bit < 128; ++bit) {
    values.push_back(Native{1} << bit);
    values.push_back((Native{1} << bit) - 1);
  }
  for (const Native n : values) {
    const TwoWordInteger two_word = two_word_of(n);
    // Counts down once for each significant bit: 0 stays at 128, 1 gives 127, and a value with bit
    // 127 set gives 0.
    int zeros = 128;
    for (Native rest = n; rest != 0; rest >>= 1) --zeros;
    EXPECT_EQ(leading_zeros(two_word), zeros) << hex(n);
    // The native type has its own overload, held to the same count.
    EXPECT_EQ(leading_zeros(n), zeros) << hex(n);
    EXPECT_EQ(static_cast<std::uint64_t>(two_word), static_cast<std::uint64_t>(n)) << hex(n);
  }
  // Building from a single word must leave the high word zero. The two sides are compared as text
  // so that a mismatch is readable.
  for (const std::uint64_t w : words()) {
    EXPECT_EQ(hex(native_of(TwoWordInteger{w})), hex(Native{w}));
  }
}

#else

// Shows up as skipped where there is no native type; the compile-time checks above still apply
// there.
TEST(WideIntegerTest, AgreesWithTheNativeType) {
  GTEST_SKIP() << "this compiler has no 128-bit integer to compare the two words with";
}

#endif

}  // namespace
}  // namespace mixcalc::arithmetic
