// Extended-precision arithmetic in portable software, bit for bit as the x87 unit computes under
// the program's control word: a 64-bit significand, rounding to nearest with ties to even, and
// gradual underflow. Every operation returns the value the unit delivers with all exceptions
// masked, together with the exception flags the unit sets; which flags trap is decided by the
// caller (arithmetic/extended_soft.h). Pure: no state, no I/O, no faults.
//
// Operands may be any bit pattern. As on the unit: unnormals, pseudo-infinities and pseudo-NaNs
// are invalid operands; a pseudo-denormal counts as a denormal with exponent 1; a signalling NaN
// is invalid and comes out quiet; an invalid operation without a NaN operand gives the indefinite
// NaN 0xFFFF:C000000000000000.
// Example: multiply(1.5, 2^16383) sets kFlagOverflow | kFlagInexact and gives +infinity.
#ifndef MIXCALC_ARITHMETIC_SOFT_FLOAT_H_
#define MIXCALC_ARITHMETIC_SOFT_FLOAT_H_

#include <bit>
#include <cstdint>
#include <utility>

#include "arithmetic/extended_bits.h"
#include "arithmetic/float_exceptions.h"
#include "arithmetic/wide_integer.h"

namespace mixcalc::arithmetic::soft {

// An operation's value and flags, 16 bytes so that it comes back in two registers.
struct Result {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::uint8_t flags;
};

struct DoubleResult {
  double value;
  std::uint8_t flags;
};

// The outcome of a comparison, as the unit's condition codes tell it.
enum class Order : std::uint8_t { kLess, kEqual, kGreater, kUnordered };

struct Comparison {
  Order order;
  std::uint8_t flags;
};

// The operations for any operands: the operations below go here for every case that their
// inline part leaves out (non-normal operands or results, faults, NaNs).
namespace general {
Result add(ExtendedBits a, ExtendedBits b);
Result subtract(ExtendedBits a, ExtendedBits b);
Result multiply(ExtendedBits a, ExtendedBits b);
Result divide(ExtendedBits a, ExtendedBits b);
Result multiply_then_add(ExtendedBits a, ExtendedBits b, ExtendedBits c);
Result round_to_integer(ExtendedBits a);
Result from_double(double value);
DoubleResult to_double(ExtendedBits a);
Comparison compare(ExtendedBits a, ExtendedBits b, bool quiet);
}  // namespace general

// Exact for every n.
constexpr ExtendedBits from_uint64(std::uint64_t n) {
  if (n == 0) return ExtendedBits{0, 0};
  const int shift = std::countl_zero(n);
  return ExtendedBits{n << shift, static_cast<std::uint16_t>(kExtendedExponentBias + 63 - shift)};
}

// The double format, for the loads and stores.
inline constexpr std::int32_t kDoubleBias = 1023;
inline constexpr std::int32_t kDoubleMaxExponent = 0x7FF;
inline constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;
// The significand bits that a double does not keep.
inline constexpr int kDoubleDroppedBits = 11;

// The common case, inline, with a few 128-bit integer steps. Invariant: each operation here
// either settles its operands, giving bit for bit the value and the flags that the general
// operation gives for them, or returns false and leaves them to it. It settles only normal
// operands, or a zero beside a normal one (two zeros for a product), whose result is normal or
// zero and whose only flag is inexact; a NaN, an infinity, a denormal or a refused encoding
// among the operands, and every result that underflows or overflows, goes to the general path.
namespace fast {

using arithmetic::divide_wide;
using arithmetic::leading_zeros;
using arithmetic::multiply_wide;
using arithmetic::Wide;

constexpr std::int32_t exponent_of(ExtendedBits a) {
  return a.sign_exponent & kExtendedExponentMask;
}
constexpr std::uint16_t sign_of(ExtendedBits a) { return a.sign_exponent & kExtendedSignBit; }
constexpr ExtendedBits negated(ExtendedBits a) {
  return ExtendedBits{a.significand,
                      static_cast<std::uint16_t>(a.sign_exponent ^ kExtendedSignBit)};
}

// A biased exponent from 1 to 0x7FFE and the integer bit set: no other encoding is normal.
constexpr bool is_normal(ExtendedBits a) {
  return static_cast<std::uint32_t>(exponent_of(a)) - 1 < kExtendedExponentMask - 1u &&
         (a.significand & kExtendedIntegerBit) != 0;
}
constexpr bool is_zero(ExtendedBits a) { return exponent_of(a) == 0 && a.significand == 0; }

// `kept` (top bit set) at the biased exponent `exponent`, plus one when `round_up`: false, for
// the general path, when the result is not normal (tiny before rounding, or overflowing).
inline bool pack_normal(std::uint16_t sign, std::int32_t exponent, std::uint64_t kept,
                        bool round_up, bool inexact, Result& out) {
  if (exponent < 1) return false;
  if (round_up && ++kept == 0) {
    kept = kExtendedIntegerBit;
    ++exponent;
  }
  if (exponent >= kExtendedExponentMask) return false;
  out = Result{kept, static_cast<std::uint16_t>(sign | exponent),
               inexact ? kFlagInexact : std::uint8_t{0}};
  return true;
}

// `high` (top bit set) with the bits below it in `low`, to nearest with ties to even.
inline bool round_normal(std::uint16_t sign, std::int32_t exponent, std::uint64_t high,
                         std::uint64_t low, Result& out) {
  const bool round_up =
      low > kExtendedIntegerBit || (low == kExtendedIntegerBit && (high & 1) != 0);
  return pack_normal(sign, exponent, high, round_up, low != 0, out);
}

// Both normal. Within 63 binades both significands fit a 128-bit sum exactly; 65 or more binades
// down, the smaller one lies below half an ulp of the larger and, added, leaves it as it is. The
// remaining cases (a borrow from far below, one binade of 64) go to the general path.
inline bool add_normal(ExtendedBits a, ExtendedBits b, Result& out) {
  const bool same_sign = sign_of(a) == sign_of(b);
  std::int32_t exponent_a = exponent_of(a);
  std::int32_t exponent_b = exponent_of(b);
  if (exponent_a < exponent_b || (exponent_a == exponent_b && a.significand < b.significand)) {
    std::swap(a, b);
    std::swap(exponent_a, exponent_b);
  }
  const std::int32_t distance = exponent_a - exponent_b;
  if (distance >= 64) {
    if (distance == 64 || !same_sign) return false;
    out = Result{a.significand, a.sign_exponent, kFlagInexact};
    return true;
  }
  const Wide big = Wide{a.significand} << 63;
  const Wide small = (Wide{b.significand} << 63) >> distance;
  Wide sum;
  std::int32_t exponent;
  if (same_sign) {
    sum = big + small;
    exponent = exponent_a + 1;
    if ((sum >> 127) == 0) {
      sum <<= 1;
      exponent = exponent_a;
    }
  } else {
    sum = big - small;
    if (sum == 0) {
      out = Result{0, 0, 0};
      return true;
    }
    const int shift = leading_zeros(sum);
    sum <<= shift;
    exponent = exponent_a + 1 - shift;
  }
  return round_normal(sign_of(a), exponent, static_cast<std::uint64_t>(sum >> 64),
                      static_cast<std::uint64_t>(sum), out);
}

// A sum with a normal operand and a zero or normal other one.
inline bool add(ExtendedBits a, ExtendedBits b, Result& out) {
  if (is_normal(a)) {
    if (is_normal(b)) return add_normal(a, b, out);
    if (!is_zero(b)) return false;
    out = Result{a.significand, a.sign_exponent, 0};
    return true;
  }
  if (!is_zero(a) || !is_normal(b)) return false;
  out = Result{b.significand, b.sign_exponent, 0};
  return true;
}

inline bool multiply_normal(ExtendedBits a, ExtendedBits b, Result& out) {
  const Wide product = multiply_wide(a.significand, b.significand);
  auto high = static_cast<std::uint64_t>(product >> 64);
  auto low = static_cast<std::uint64_t>(product);
  std::int32_t exponent = exponent_of(a) + exponent_of(b) - kExtendedExponentBias + 1;
  if ((high & kExtendedIntegerBit) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return round_normal(sign_of(a) ^ sign_of(b), exponent, high, low, out);
}

inline bool multiply(ExtendedBits a, ExtendedBits b, Result& out) {
  if (is_normal(a) && is_normal(b)) return multiply_normal(a, b, out);
  if ((is_zero(a) && (is_normal(b) || is_zero(b))) || (is_zero(b) && is_normal(a))) {
    out = Result{0, static_cast<std::uint16_t>(sign_of(a) ^ sign_of(b)), 0};
    return true;
  }
  return false;
}

// Both normal. The dividend's significand is placed so that the quotient has exactly 64 bits;
// the remainder against the divisor then decides the rounding.
inline bool divide_normal(ExtendedBits a, ExtendedBits b, Result& out) {
  std::int32_t exponent = exponent_of(a) - exponent_of(b) + kExtendedExponentBias;
  Wide numerator = Wide{a.significand} << 63;
  if (a.significand < b.significand) {
    numerator <<= 1;
    --exponent;
  }
  const std::uint64_t quotient = divide_wide(numerator, b.significand).quotient;
  const std::uint64_t remainder = static_cast<std::uint64_t>(numerator) - quotient * b.significand;
  const std::uint64_t rest = b.significand - remainder;
  const bool round_up = remainder > rest || (remainder == rest && (quotient & 1) != 0);
  return pack_normal(sign_of(a) ^ sign_of(b), exponent, quotient, round_up, remainder != 0, out);
}

inline bool divide(ExtendedBits a, ExtendedBits b, Result& out) {
  if (!is_normal(b)) return false;
  if (is_normal(a)) return divide_normal(a, b, out);
  if (!is_zero(a)) return false;
  out = Result{0, static_cast<std::uint16_t>(sign_of(a) ^ sign_of(b)), 0};
  return true;
}

// A normal product: only the addend needs screening. One of its sign 65 or more binades down
// lies below half the product's ulp and leaves it as it is.
inline bool multiply_then_add(ExtendedBits a, ExtendedBits b, ExtendedBits c, Result& out) {
  Result product{};
  if (!is_normal(a) || !is_normal(b) || !multiply_normal(a, b, product)) return false;
  const ExtendedBits p{product.significand, product.sign_exponent};
  if (is_zero(c)) {
    out = product;
    return true;
  }
  if (!is_normal(c)) return false;
  if (sign_of(c) == sign_of(p) && exponent_of(p) - exponent_of(c) >= 65) {
    out = Result{product.significand, product.sign_exponent,
                 static_cast<std::uint8_t>(product.flags | kFlagInexact)};
    return true;
  }
  if (!add_normal(p, c, out)) return false;
  out.flags |= product.flags;
  return true;
}

// A normal value of 1 or more.
inline bool round_to_integer(ExtendedBits a, Result& out) {
  const std::int32_t power = exponent_of(a) - kExtendedExponentBias;
  if (!is_normal(a) || power < 0) return false;
  if (power >= 63) {
    out = Result{a.significand, a.sign_exponent, 0};
    return true;
  }
  const int fraction_bits = 63 - power;  // 1 to 63
  auto integer = a.significand >> fraction_bits;
  const std::uint64_t fraction = a.significand & ((std::uint64_t{1} << fraction_bits) - 1);
  const std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
  if (fraction > half || (fraction == half && (integer & 1) != 0)) ++integer;
  const ExtendedBits rounded = from_uint64(integer);
  out = Result{rounded.significand, static_cast<std::uint16_t>(rounded.sign_exponent | sign_of(a)),
               fraction != 0 ? kFlagInexact : std::uint8_t{0}};
  return true;
}

// A normal double.
inline bool from_double(double value, Result& out) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & kDoubleMaxExponent);
  if (exponent == 0 || exponent == kDoubleMaxExponent) return false;
  const auto sign = static_cast<std::uint16_t>((bits >> 48) & kExtendedSignBit);
  out = Result{kExtendedIntegerBit | ((bits << 12) >> 1),
               static_cast<std::uint16_t>(sign | (exponent - kDoubleBias + kExtendedExponentBias)),
               0};
  return true;
}

// A normal value whose double is normal.
inline bool to_double(ExtendedBits a, DoubleResult& out) {
  // Biased for the double; 1 to 0x7FE is its normal range.
  const std::int32_t exponent = exponent_of(a) - kExtendedExponentBias + kDoubleBias;
  if (!is_normal(a) || exponent < 1 || exponent >= kDoubleMaxExponent) return false;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDoubleDroppedBits - 1);
  const std::uint64_t kept = a.significand >> kDoubleDroppedBits;
  const std::uint64_t rest = a.significand & ((std::uint64_t{1} << kDoubleDroppedBits) - 1);
  const bool round_up = rest > kHalf || (rest == kHalf && (kept & 1) != 0);
  // The integer bit adds one to the exponent field; a carry out of the fraction, one more.
  const std::uint64_t magnitude = (std::uint64_t(exponent - 1) << 52) + kept + round_up;
  if ((magnitude >> 52) >= kDoubleMaxExponent) return false;
  const std::uint64_t sign = std::uint64_t{sign_of(a)} << 48;
  out = DoubleResult{std::bit_cast<double>(sign | magnitude),
                     rest != 0 ? kFlagInexact : std::uint8_t{0}};
  return true;
}

// Normal values and zeros; no flag can arise, so equality and ordering are one.
inline bool compare(ExtendedBits a, ExtendedBits b, Comparison& out) {
  const bool ordinary_a = is_normal(a) || is_zero(a);
  const bool ordinary_b = is_normal(b) || is_zero(b);
  if (!ordinary_a || !ordinary_b) return false;
  // A normal's exponent and significand order its magnitude; a zero's are both zero.
  const auto magnitude = [](ExtendedBits v) {
    return (Wide(exponent_of(v)) << 64) | v.significand;
  };
  const Wide ma = magnitude(a);
  const Wide mb = magnitude(b);
  const bool negative_a = sign_of(a) != 0 && ma != 0;
  const bool negative_b = sign_of(b) != 0 && mb != 0;
  if (negative_a != negative_b) {
    out = Comparison{negative_a ? Order::kLess : Order::kGreater, 0};
  } else if (ma == mb) {
    out = Comparison{Order::kEqual, 0};
  } else {
    out = Comparison{(ma < mb) != negative_a ? Order::kLess : Order::kGreater, 0};
  }
  return true;
}

}  // namespace fast

// How an operation below takes its general path: called as it is here, with its value and flags
// handed back. The program's unit passes a path of its own that raises the trapping flags as
// faults (arithmetic/extended_soft.h).
struct DirectPath {
  template <auto kGeneral, typename Out, typename... Operands>
  static void run(Out& out, Operands... operands) {
    out = kGeneral(operands...);
  }
};

template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result add(ExtendedBits a, ExtendedBits b) {
  Result out{};
  if (!fast::add(a, b, out)) Path::template run<general::add>(out, a, b);
  return out;
}

template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result subtract(ExtendedBits a, ExtendedBits b) {
  Result out{};
  if (!fast::add(a, fast::negated(b), out)) Path::template run<general::subtract>(out, a, b);
  return out;
}

template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result multiply(ExtendedBits a, ExtendedBits b) {
  Result out{};
  if (!fast::multiply(a, b, out)) Path::template run<general::multiply>(out, a, b);
  return out;
}

template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result divide(ExtendedBits a, ExtendedBits b) {
  Result out{};
  if (!fast::divide(a, b, out)) Path::template run<general::divide>(out, a, b);
  return out;
}

// a * b + c, rounded after the product and again after the sum, as the two operations are: the
// flags of both, or the product alone when it raises invalid, zero divide or overflow (the unit
// would stop there). Example: 2^64 * 10 + 7 gives 10 * 2^64, inexact, 7 lying below half its ulp.
template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result multiply_then_add(ExtendedBits a, ExtendedBits b,
                                                       ExtendedBits c) {
  Result out{};
  if (!fast::multiply_then_add(a, b, c, out)) {
    Path::template run<general::multiply_then_add>(out, a, b, c);
  }
  return out;
}

// To the nearest integer, ties to even, keeping the sign (-0.3 gives -0).
template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result round_to_integer(ExtendedBits a) {
  Result out{};
  if (!fast::round_to_integer(a, out)) Path::template run<general::round_to_integer>(out, a);
  return out;
}

// Exact; a denormal double sets kFlagDenormal, a signalling NaN kFlagInvalid.
template <typename Path = DirectPath>
[[gnu::always_inline]] inline Result from_double(double value) {
  Result out{};
  if (!fast::from_double(value, out)) Path::template run<general::from_double>(out, value);
  return out;
}

// Rounded to a double: a finite value beyond the double range overflows, one below it becomes
// a subnormal double or zero.
template <typename Path = DirectPath>
[[gnu::always_inline]] inline DoubleResult to_double(ExtendedBits a) {
  DoubleResult out{};
  if (!fast::to_double(a, out)) Path::template run<general::to_double>(out, a);
  return out;
}

// `quiet`: only a signalling NaN is invalid (equality); otherwise any NaN is (ordering).
template <typename Path = DirectPath>
[[gnu::always_inline]] inline Comparison compare(ExtendedBits a, ExtendedBits b, bool quiet) {
  Comparison out{};
  if (!fast::compare(a, b, out)) Path::template run<general::compare>(out, a, b, quiet);
  return out;
}

}  // namespace mixcalc::arithmetic::soft

#endif  // MIXCALC_ARITHMETIC_SOFT_FLOAT_H_
