// The contract of the arithmetic unit of figures, which each unit's header holds itself to with a
// static_assert: a value in the x87 80-bit extended format and exactly the operations that
// reading, computing and formatting figures take, each rounded to a 64-bit significand, to nearest
// with ties to even. Invalid operation, division by zero and overflow (also of the store to a
// double) fault with the Windows floating-point codes (arithmetic/float_exceptions.h); denormal
// operands, underflow and inexact results do not, and a result too small becomes subnormal or
// zero. A fault is raised at the failing operation's own statement.
#ifndef MIXCALC_ARITHMETIC_ARITHMETIC_UNIT_H_
#define MIXCALC_ARITHMETIC_ARITHMETIC_UNIT_H_

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "arithmetic/extended_bits.h"

namespace mixcalc::arithmetic {

template <typename Unit>
concept ArithmeticUnit = std::semiregular<Unit> && std::is_trivially_copyable_v<Unit> &&
    requires(Unit a, Unit b, Unit c, ExtendedBits bits, std::uint64_t n, double d) {
  // Unit() is +0.
  // The value as its sign/exponent word and significand, and back.
  { Unit::from_bits(bits) } -> std::same_as<Unit>;
  { a.bits() } -> std::same_as<ExtendedBits>;
  // Exact; from_uint64 and infinity (+infinity) also at compile time, for constant tables.
  { Unit::from_uint64(n) } -> std::same_as<Unit>;
  { Unit::from_double(d) } -> std::same_as<Unit>;
  { Unit::infinity() } -> std::same_as<Unit>;
  typename std::bool_constant<(static_cast<void>(Unit::from_uint64(10)),
                               static_cast<void>(Unit::infinity()), true)>;
  // Each rounded once; negation flips the sign bit and never faults.
  { a + b } -> std::same_as<Unit>;
  { a - b } -> std::same_as<Unit>;
  { a* b } -> std::same_as<Unit>;
  { a / b } -> std::same_as<Unit>;
  { -a } -> std::same_as<Unit>;
  // a * b + c as those two operations, each rounded, a fault the first failing one's.
  { multiply_then_add(a, b, c) } -> std::same_as<Unit>;
  // Equality is quiet (only a signalling NaN is invalid); an ordering with any NaN operand
  // is invalid.
  { a == b } -> std::same_as<bool>;
  { a != b } -> std::same_as<bool>;
  { a < b } -> std::same_as<bool>;
  // To the nearest integer, ties to even.
  { round_to_integer(a) } -> std::same_as<Unit>;
  // An integer from 0 to 2^63 - 1, exactly.
  { to_uint64(a) } -> std::same_as<std::uint64_t>;
  // Rounded to a double; faults before the double is handed back.
  { store_double(a) } -> std::same_as<double>;
  // The unit's state cleared and the program's control word loaded.
  { Unit::reset_unit() } -> std::same_as<void>;
};

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_ARITHMETIC_UNIT_H_
