// Extended-precision arithmetic in portable software, bit for bit as the x87 unit computes under
// the program's control word: a 64-bit significand, rounding to nearest with ties to even, and
// gradual underflow. Every operation returns the value the unit delivers with all exceptions
// masked, together with the exception flags the unit sets; which flags trap is decided by the
// caller (platform/extended_soft.h). Pure: no state, no I/O, no faults.
//
// Operands may be any bit pattern. As on the unit: unnormals, pseudo-infinities and pseudo-NaNs
// are invalid operands; a pseudo-denormal counts as a denormal with exponent 1; a signalling NaN
// is invalid and comes out quiet; an invalid operation without a NaN operand gives the indefinite
// NaN 0xFFFF:C000000000000000.
// Example: multiply(1.5, 2^16383) sets kFlagOverflow | kFlagInexact and gives +infinity.
#ifndef MIXCALC_PLATFORM_SOFT_FLOAT_H_
#define MIXCALC_PLATFORM_SOFT_FLOAT_H_

#include <bit>
#include <cstdint>

#include "platform/extended_bits.h"

namespace mixcalc::platform::soft {

// The exception flags, at their places in the x87 status word.
inline constexpr std::uint8_t kFlagInvalid = 0x01;
inline constexpr std::uint8_t kFlagDenormal = 0x02;
inline constexpr std::uint8_t kFlagZeroDivide = 0x04;
inline constexpr std::uint8_t kFlagOverflow = 0x08;
inline constexpr std::uint8_t kFlagUnderflow = 0x10;
inline constexpr std::uint8_t kFlagInexact = 0x20;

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

Result add(ExtendedBits a, ExtendedBits b);
Result subtract(ExtendedBits a, ExtendedBits b);
Result multiply(ExtendedBits a, ExtendedBits b);
Result divide(ExtendedBits a, ExtendedBits b);

// To the nearest integer, ties to even, keeping the sign (-0.3 gives -0).
Result round_to_integer(ExtendedBits a);

// Exact; a denormal double sets kFlagDenormal, a signalling NaN kFlagInvalid.
Result from_double(double value);

// Rounded to a double: a finite value beyond the double range overflows, one below it becomes
// a subnormal double or zero.
DoubleResult to_double(ExtendedBits a);

// `quiet`: only a signalling NaN is invalid (equality); otherwise any NaN is (ordering).
Comparison compare(ExtendedBits a, ExtendedBits b, bool quiet);

// Exact for every n.
constexpr ExtendedBits from_uint64(std::uint64_t n) {
  if (n == 0) return ExtendedBits{0, 0};
  const int shift = std::countl_zero(n);
  return ExtendedBits{n << shift, static_cast<std::uint16_t>(kExtendedExponentBias + 63 - shift)};
}

}  // namespace mixcalc::platform::soft

#endif  // MIXCALC_PLATFORM_SOFT_FLOAT_H_
