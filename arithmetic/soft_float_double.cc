// Loads from and stores to a double, as the unit makes them.
#include <bit>
#include <cstdint>

#include "arithmetic/soft_float.h"
#include "arithmetic/soft_float_parts.h"

namespace mixcalc::arithmetic::soft {
namespace {

constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;
constexpr std::uint64_t kDoubleIndefinite = 0xFFF8000000000000;

}  // namespace

namespace general {

Result from_double(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & kDoubleMaxExponent);
  const std::uint64_t fraction = bits & kDoubleFractionMask;
  if (exponent == kDoubleMaxExponent) {
    if (fraction == 0) return infinity(negative, 0);
    const std::uint8_t flags = (fraction & kDoubleQuietBit) != 0 ? 0 : kFlagInvalid;
    return Result{kExtendedIntegerBit | kQuietBit | (fraction << kDoubleDroppedBits),
                  static_cast<std::uint16_t>(sign_bit(negative) | kMaxExponent), flags};
  }
  if (exponent == 0) {
    if (fraction == 0) return zero(negative, 0);
    // fraction * 2^-1074, normalized: every subnormal double is a normal extended value.
    const int shift = std::countl_zero(fraction);
    return Result{fraction << shift,
                  static_cast<std::uint16_t>(sign_bit(negative) | (kBias + 63 - 1074 - shift)),
                  kFlagDenormal};
  }
  return Result{kExtendedIntegerBit | (fraction << kDoubleDroppedBits),
                static_cast<std::uint16_t>(sign_bit(negative) | (exponent - kDoubleBias + kBias)),
                0};
}

DoubleResult to_double(ExtendedBits a) {
  const Kind kind = kind_of(a);
  const std::uint64_t sign = is_negative(a) ? std::uint64_t{1} << 63 : 0;
  const auto make_double = [sign](std::uint64_t magnitude, std::uint8_t flags) {
    return DoubleResult{std::bit_cast<double>(sign | magnitude), flags};
  };
  constexpr std::uint64_t kInfinityBits = std::uint64_t{kDoubleMaxExponent} << 52;
  switch (kind) {
    case Kind::kUnsupported:
      return DoubleResult{std::bit_cast<double>(kDoubleIndefinite), kFlagInvalid};
    case Kind::kQuietNaN:
    case Kind::kSignalingNaN: {
      const std::uint8_t flags = kind == Kind::kSignalingNaN ? kFlagInvalid : 0;
      const std::uint64_t fraction =
          ((a.significand | kQuietBit) >> kDoubleDroppedBits) & kDoubleFractionMask;
      return make_double(kInfinityBits | fraction, flags);
    }
    case Kind::kInfinity:
      return make_double(kInfinityBits, 0);
    case Kind::kZero:
      return make_double(0, 0);
    default:
      break;
  }
  // A store takes a denormal operand without a word.
  std::uint8_t flags = 0;
  const Unpacked x = unpack(a);
  std::int32_t exponent = x.exponent - kBias + kDoubleBias;  // biased, for a normal double
  if (exponent >= kDoubleMaxExponent) {
    return make_double(kInfinityBits, kFlagOverflow | kFlagInexact);
  }
  // Tiny after rounding to 53 bits as if the exponent had no bounds, as for the extended format.
  const bool rounds_up_to_normal =
      exponent == 0 && (x.significand >> (kDoubleDroppedBits - 1)) == (std::uint64_t{1} << 54) - 1;
  const bool subnormal = exponent < 1;
  const bool tiny = subnormal && !rounds_up_to_normal;
  int shift = kDoubleDroppedBits;
  if (subnormal) {
    shift += 1 - exponent;
    exponent = 1;
  }
  std::uint64_t kept;
  bool half;
  bool beyond_half;
  if (shift > 64) {
    kept = 0;
    half = false;
    beyond_half = true;
  } else if (shift == 64) {
    kept = 0;
    half = (x.significand >> 63) != 0;
    beyond_half = (x.significand << 1) != 0;
  } else {
    kept = x.significand >> shift;
    const std::uint64_t rest = x.significand << (64 - shift);
    half = (rest >> 63) != 0;
    beyond_half = (rest << 1) != 0;
  }
  if (half || beyond_half) flags |= kFlagInexact;
  if (half && (beyond_half || (kept & 1) != 0)) ++kept;
  // Tiny and inexact, as in the extended rounding (soft_float.cc).
  if (tiny && (flags & kFlagInexact) != 0) flags |= kFlagUnderflow;
  // A normal's integer bit adds one to the exponent field, and a carry out of the fraction
  // moves on into it; a subnormal that rounds up to 2^52 becomes the smallest normal.
  const std::uint64_t magnitude = subnormal ? kept : (std::uint64_t(exponent - 1) << 52) + kept;
  if ((magnitude >> 52) >= kDoubleMaxExponent) {
    return make_double(kInfinityBits, flags | kFlagOverflow | kFlagInexact);
  }
  return make_double(magnitude, flags);
}

}  // namespace general
}  // namespace mixcalc::arithmetic::soft
