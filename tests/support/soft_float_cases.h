// The operands that reach every path of the software unit, and its results as text, for the tests
// and the fuzz target that hold it to the x87 unit and its inline path to its general one.
#ifndef MIXCALC_TESTS_SUPPORT_SOFT_FLOAT_CASES_H_
#define MIXCALC_TESTS_SUPPORT_SOFT_FLOAT_CASES_H_

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "arithmetic/extended_bits.h"
#include "arithmetic/soft_float.h"
#include "tests/support/extended_hex.h"

namespace mixcalc::testing {

// One operand for the tests: a label for people to read beside the raw encoding that is put to the
// units.
struct EdgeValue {
  const char* name;
  // The significand comes first, then the sign and biased exponent in one word. The row for -7
  // reads 0xE000000000000000 as 1.75, and kBias + 2 scales it by 4; the sign is ORed in.
  arithmetic::ExtendedBits bits;
};

namespace edge {
// ORed into the exponent word, whose low 15 bits hold the exponent: 0x7FFF with it becomes 0xFFFF.
inline constexpr std::uint16_t kNegative = arithmetic::kExtendedSignBit;
// Signed and wider than the exponent field, so that rows can add and subtract powers of two
// directly: kBias - 16000 is 383, still a normal exponent.
inline constexpr std::int32_t kBias = arithmetic::kExtendedExponentBias;
// The explicit integer bit alone is a significand of exactly 1, so the exponent by itself picks
// the power of two. Under exponent 0x7FFF the same bits mean infinity.
inline constexpr std::uint64_t kOne = arithmetic::kExtendedIntegerBit;
// The largest significand, 2 - 2^-63. Shifted right by one it loses the integer bit, which gives
// the largest denormal under exponent 0.
inline constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
}  // namespace edge

// Signed zeros, denormals and the normal range's ends, values whose sums, products and quotients
// fall on a tie or next to it, the double range's edges (overflow, gradual underflow and ties of
// the store), infinities, NaNs and the encodings that the unit refuses.
inline constexpr EdgeValue kEdgeValues[] = {
    {"+0", {0, 0}},
    {"-0", {0, edge::kNegative}},
    {"1", {edge::kOne, edge::kBias}},
    {"-1", {edge::kOne, edge::kBias | edge::kNegative}},
    {"1.5", {0xC000000000000000, edge::kBias}},
    {"3", {0xC000000000000000, edge::kBias + 1}},
    {"10", {0xA000000000000000, edge::kBias + 3}},
    {"-7", {0xE000000000000000, (edge::kBias + 2) | edge::kNegative}},
    {"1 + ulp", {edge::kOne | 1, edge::kBias}},
    {"2 - ulp", {edge::kAllOnes, edge::kBias}},
    {"2^-64 (half an ulp of 1)", {edge::kOne, edge::kBias - 64}},
    {"1.5 * 2^-65", {0xC000000000000000, edge::kBias - 65}},
    {"just below 2^-64", {edge::kAllOnes, edge::kBias - 65}},
    {"0.1", {0xCCCCCCCCCCCCCCCD, edge::kBias - 4}},
    {"10^17", {0xB1A2BC2EC5000000, 0x4037}},
    {"2^63", {edge::kOne, edge::kBias + 63}},
    {"2^64", {edge::kOne, edge::kBias + 64}},
    {"0.5", {edge::kOne, edge::kBias - 1}},
    {"2.5", {0xA000000000000000, edge::kBias + 1}},
    {"-2^62 - 0.5", {0x8000000000000001, (edge::kBias + 62) | edge::kNegative}},
    {"smallest normal", {edge::kOne, 1}},
    {"-smallest normal", {edge::kOne, 1 | edge::kNegative}},
    {"1.5 * smallest normal", {0xC000000000000000, 1}},
    {"largest denormal", {edge::kAllOnes >> 1, 0}},
    {"a denormal", {0x4000000000000001, 0}},
    {"smallest denormal", {1, 0}},
    {"-smallest denormal", {1, edge::kNegative}},
    {"largest normal", {edge::kAllOnes, 0x7FFE}},
    {"-largest normal", {edge::kAllOnes, 0x7FFE | edge::kNegative}},
    {"2^16383", {edge::kOne, 0x7FFE}},
    {"2^8000", {edge::kOne, edge::kBias + 8000}},
    {"2^-8000", {edge::kOne, edge::kBias - 8000}},
    {"2^-16000 * 1.25", {0xA000000000000000, edge::kBias - 16000}},
    {"largest double", {0xFFFFFFFFFFFFF800, edge::kBias + 1023}},
    {"largest double + half its ulp", {0xFFFFFFFFFFFFFC00, edge::kBias + 1023}},
    {"just below that tie", {0xFFFFFFFFFFFFFBFF, edge::kBias + 1023}},
    {"-2^1024", {edge::kOne, (edge::kBias + 1024) | edge::kNegative}},
    {"1 + half a double ulp", {0x8000000000000400, edge::kBias}},
    {"1 + 3 half double ulps", {0x8000000000000C00, edge::kBias}},
    {"smallest normal double", {edge::kOne, edge::kBias - 1022}},
    {"just below it, rounding up to it", {0xFFFFFFFFFFFFFC00, edge::kBias - 1023}},
    {"smallest double", {edge::kOne, edge::kBias - 1074}},
    {"half the smallest double", {edge::kOne, edge::kBias - 1075}},
    {"0.75 of the smallest double", {0xC000000000000000, edge::kBias - 1075}},
    {"1.5 of the smallest double", {0xC000000000000000, edge::kBias - 1074}},
    {"-2^-1100", {edge::kOne, (edge::kBias - 1100) | edge::kNegative}},
    {"+infinity", {edge::kOne, 0x7FFF}},
    {"-infinity", {edge::kOne, 0x7FFF | edge::kNegative}},
    {"quiet NaN", {0xC000000000000000, 0x7FFF}},
    {"indefinite", {0xC000000000000000, 0xFFFF}},
    {"quiet NaN with payload", {0xC000000000000123, 0x7FFF}},
    {"negative quiet NaN with payload", {0xC000000000000123, 0xFFFF}},
    {"signalling NaN", {edge::kOne | 1, 0x7FFF}},
    {"signalling NaN with high payload", {0xBFFFFFFFFFFFFFFF, 0xFFFF}},
    {"pseudo-denormal", {edge::kOne | 5, 0}},
    {"unnormal", {0x4000000000000000, edge::kBias}},
    {"pseudo-infinity", {0, 0x7FFF}},
    {"pseudo-NaN", {0x4000000000000001, 0x7FFF}},
};

inline std::string describe(const arithmetic::soft::Result& r) {
  // The longest text is 7 characters, two hexadecimal digits and the terminator, 10 in all.
  char flags[16];
  std::snprintf(flags, sizeof flags, " flags %02X", r.flags);
  // Packing the two fields back into ExtendedBits selects the hex overload for raw bits, so no
  // floating-point load can alter a signalling NaN on the way.
  return hex(arithmetic::ExtendedBits{r.significand, r.sign_exponent}) + flags;
}

// Prints the double's bits rather than a decimal, so that -0, NaN payloads and neighbouring values
// stay distinct in a failure message.
inline std::string describe(const arithmetic::soft::DoubleResult& r) {
  // 16 digits, 7 characters of label, two digits of flags and the terminator take 26.
  char text[32];
  // The cast matches %llX on platforms where std::uint64_t is unsigned long.
  std::snprintf(text, sizeof text, "%016llX flags %02X",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(r.value)), r.flags);
  return text;
}

inline std::string describe(const arithmetic::soft::Comparison& c) {
  // Even an 11-character int fits: 6 + 11 + 7 + 2 and the terminator make 27.
  char text[32];
  // The order appears as its enumerator's number; a scoped enumeration needs the cast to be
  // printed with %d.
  std::snprintf(text, sizeof text, "order %d flags %02X", static_cast<int>(c.order), c.flags);
  return text;
}

// Whether two results are the same bits and flags.
inline bool same(const arithmetic::soft::Result& x, const arithmetic::soft::Result& y) {
  // Integer comparison throughout: +0 and -0 differ, and a NaN matches only the same sign and
  // payload.
  return x.significand == y.significand && x.sign_exponent == y.sign_exponent && x.flags == y.flags;
}
// Compares through the bits because == on doubles would call +0 and -0 equal and a NaN unequal to
// itself.
inline bool same(const arithmetic::soft::DoubleResult& x, const arithmetic::soft::DoubleResult& y) {
  return std::bit_cast<std::uint64_t>(x.value) == std::bit_cast<std::uint64_t>(y.value) &&
         x.flags == y.flags;
}
// The flags count as much as the order: a quiet NaN is unordered in both kinds of compare, but
// only the ordering one raises invalid.
inline bool same(const arithmetic::soft::Comparison& x, const arithmetic::soft::Comparison& y) {
  return x.order == y.order && x.flags == y.flags;
}

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_SOFT_FLOAT_CASES_H_
