// The software arithmetic unit on the same operands against its own general path, on every
// processor, and against the x87 unit where there is one: every operation's result bits and
// exception flags must agree. The x87 runs with every exception masked, so that the flags of the
// traps the program leaves unmasked are compared as well as the rest.
//
// Input: two extended operands and a double (10 + 10 + 8 bytes, little-endian, from the front),
// then (taken from the end) how each operand is shaped: as it comes, made canonical, moved to an
// edge of the exponent range, or (the second) made a near neighbour of the first.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "arithmetic/extended_bits.h"
#include "arithmetic/soft_float.h"
#include "fuzz/byte_provider.h"
#include "tests/support/extended_hex.h"
#include "tests/support/soft_float_cases.h"
#if MIXCALC_FUZZ_AGAINST_X87
#include "tests/support/x87_reference.h"
#endif

namespace {

using mixcalc::arithmetic::ExtendedBits;
using mixcalc::arithmetic::kExtendedExponentBias;
using mixcalc::arithmetic::kExtendedExponentMask;
using mixcalc::arithmetic::kExtendedIntegerBit;
using mixcalc::arithmetic::kExtendedSignBit;
using mixcalc::testing::describe;
using mixcalc::testing::hex;
using mixcalc::testing::same;
namespace soft = mixcalc::arithmetic::soft;
namespace fast = mixcalc::arithmetic::soft::fast;
namespace general = mixcalc::arithmetic::soft::general;

constexpr std::int32_t kBias = kExtendedExponentBias;

// Biased exponents where results change kind: the denormal and normal ends of the extended range,
// 1 (ties between 1 and 2), and the double range's overflow, normal and subnormal ends.
constexpr std::uint16_t kEdgeExponents[] = {
    0,
    1,
    2,
    64,
    0x7FFD,
    0x7FFE,
    kBias,
    kBias + 1023,
    kBias + 1024,
    kBias - 1022,
    kBias - 1023,
    kBias - 1074,
    kBias - 1075,
    kBias - 16382 / 2,
    kBias + 16383 / 2,
};

ExtendedBits canonical(ExtendedBits a) {
  if ((a.sign_exponent & kExtendedExponentMask) == 0) {
    a.significand &= ~kExtendedIntegerBit;
  } else {
    a.significand |= kExtendedIntegerBit;
  }
  return a;
}

ExtendedBits shape(ExtendedBits a, const ExtendedBits& first, std::uint8_t how) {
  switch (how % 4) {
    case 0:
      return a;
    case 1:
      return canonical(a);
    case 2: {
      const std::uint16_t edge = kEdgeExponents[(how / 4) % std::size(kEdgeExponents)];
      const int delta = static_cast<int>(how / 64) - 2;  // -2 .. 1
      const int exponent = std::clamp(edge + delta, 0, static_cast<int>(kExtendedExponentMask));
      a.sign_exponent = static_cast<std::uint16_t>((a.sign_exponent & kExtendedSignBit) | exponent);
      return canonical(a);
    }
    default: {
      // Close to the first operand: sums cancel, quotients come near 1, products near its square.
      const int delta = static_cast<int>(how / 4 % 8) - 4;
      const int exponent = std::clamp((first.sign_exponent & kExtendedExponentMask) + delta, 0,
                                      static_cast<int>(kExtendedExponentMask));
      ExtendedBits near = first;
      near.sign_exponent =
          static_cast<std::uint16_t>((a.sign_exponent & kExtendedSignBit) | exponent);
      near.significand ^= a.significand >> (a.significand & 63);
      return canonical(near);
    }
  }
}

ExtendedBits take_operand(mixcalc::fuzzing::ByteProvider& provider) {
  ExtendedBits a{};
  std::uint8_t raw[10] = {};
  provider.take_front_bytes(raw, sizeof raw);
  std::memcpy(&a.significand, raw, 8);
  std::memcpy(&a.sign_exponent, raw + 8, 2);
  return a;
}

// Aborts, naming the operation and both results, when `ours` and `theirs` differ.
template <typename Value>
void compare(const char* operation, const ExtendedBits& a, const ExtendedBits& b, const Value& ours,
             const char* ours_name, const Value& theirs, const char* theirs_name) {
  if (same(ours, theirs)) return;
  std::fprintf(stderr, "fuzz_soft_float: %s differs\n  a = %s\n  b = %s\n  %s: %s\n  %s: %s\n",
               operation, hex(a).c_str(), hex(b).c_str(), ours_name, describe(ours).c_str(),
               theirs_name, describe(theirs).c_str());
  std::abort();
}

// The inline path against the general one, wherever it settles the operands.
template <typename Value>
void compare_paths(const char* operation, const ExtendedBits& a, const ExtendedBits& b,
                   bool settled, const Value& inline_value, const Value& general_value) {
  if (settled) compare(operation, a, b, inline_value, "inline", general_value, "general");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mixcalc::fuzzing::ByteProvider provider(data, size);
  const ExtendedBits raw_a = take_operand(provider);
  const ExtendedBits raw_b = take_operand(provider);
  std::uint8_t double_bytes[8] = {};
  provider.take_front_bytes(double_bytes, sizeof double_bytes);
  std::uint64_t double_bits = 0;
  std::memcpy(&double_bits, double_bytes, sizeof double_bits);
  const auto shape_a = provider.take_integer<std::uint8_t>();
  const auto shape_b = provider.take_integer<std::uint8_t>();
  const ExtendedBits a = shape(raw_a, raw_a, shape_a % 4 == 3 ? 1 : shape_a);
  const ExtendedBits b = shape(raw_b, a, shape_b);
  const double figure = std::bit_cast<double>(double_bits);

  soft::Result r{};
  soft::DoubleResult d{};
  soft::Comparison o{};
  compare_paths("a + b", a, b, fast::add(a, b, r), r, general::add(a, b));
  compare_paths("a - b", a, b, fast::add(a, fast::negated(b), r), r, general::subtract(a, b));
  compare_paths("a * b", a, b, fast::multiply(a, b, r), r, general::multiply(a, b));
  compare_paths("a / b", a, b, fast::divide(a, b, r), r, general::divide(a, b));
  compare_paths("b / a", b, a, fast::divide(b, a, r), r, general::divide(b, a));
  compare_paths("a == b", a, b, fast::compare(a, b, o), o, general::compare(a, b, true));
  compare_paths("a < b", a, b, fast::compare(a, b, o), o, general::compare(a, b, false));
  compare_paths("round(a)", a, b, fast::round_to_integer(a, r), r, general::round_to_integer(a));
  compare_paths("double(a)", a, b, fast::to_double(a, d), d, general::to_double(a));
  compare_paths("double(b)", b, a, fast::to_double(b, d), d, general::to_double(b));
  const ExtendedBits widened{double_bits, 0};
  compare_paths("widen(figure)", widened, b, fast::from_double(figure, r), r,
                general::from_double(figure));
  const soft::Result figure_in = soft::from_double(figure);
  const ExtendedBits c{figure_in.significand, figure_in.sign_exponent};
  compare_paths("a * b + figure", a, b, fast::multiply_then_add(a, b, c, r), r,
                general::multiply_then_add(a, b, c));

#if MIXCALC_FUZZ_AGAINST_X87
  namespace x87 = mixcalc::testing::x87_reference;
  const x87::MaskedUnit unit;
  const auto against_x87 = [&a, &b](const char* operation, const auto& ours, const auto& theirs,
                                    bool swapped = false) {
    compare(operation, swapped ? b : a, swapped ? a : b, ours, "software", theirs, "x87");
  };
  against_x87("a + b", soft::add(a, b), x87::add(a, b));
  against_x87("a - b", soft::subtract(a, b), x87::subtract(a, b));
  against_x87("a * b", soft::multiply(a, b), x87::multiply(a, b));
  against_x87("a / b", soft::divide(a, b), x87::divide(a, b));
  against_x87("b / a", soft::divide(b, a), x87::divide(b, a), true);
  against_x87("a == b", soft::compare(a, b, true), x87::compare(a, b, true));
  against_x87("a < b", soft::compare(a, b, false), x87::compare(a, b, false));
  against_x87("round(a)", soft::round_to_integer(a), x87::round_to_integer(a));
  against_x87("double(a)", soft::to_double(a), x87::to_double(a));
  against_x87("double(b)", soft::to_double(b), x87::to_double(b), true);
  compare("widen(figure)", widened, b, figure_in, "software", x87::from_double(figure), "x87");
  against_x87("a * b + figure", soft::multiply_then_add(a, b, c), x87::multiply_then_add(a, b, c));
#endif
  return 0;
}
