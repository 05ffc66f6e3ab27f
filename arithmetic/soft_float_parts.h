// The pieces that the software unit's operations share: what kind of value a bit pattern is, and
// how a result is made. For the unit's own sources only.
#ifndef MIXCALC_ARITHMETIC_SOFT_FLOAT_PARTS_H_
#define MIXCALC_ARITHMETIC_SOFT_FLOAT_PARTS_H_

#include <bit>
#include <cstdint>

#include "arithmetic/soft_float.h"

namespace mixcalc::arithmetic::soft {

inline constexpr std::int32_t kBias = kExtendedExponentBias;
inline constexpr std::int32_t kMaxExponent = kExtendedExponentMask;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// What an invalid operation without a NaN operand delivers: negative, quiet, fraction zero.
inline constexpr ExtendedBits kIndefinite{0xC000000000000000, 0xFFFF};

enum class Kind { kZero, kDenormal, kNormal, kInfinity, kQuietNaN, kSignalingNaN, kUnsupported };

inline Kind kind_of(ExtendedBits a) {
  const std::int32_t exponent = a.sign_exponent & kExtendedExponentMask;
  if (exponent == 0) return a.significand == 0 ? Kind::kZero : Kind::kDenormal;
  if ((a.significand & kExtendedIntegerBit) == 0) return Kind::kUnsupported;
  if (exponent != kMaxExponent) return Kind::kNormal;
  if ((a.significand << 1) == 0) return Kind::kInfinity;
  return (a.significand & kQuietBit) != 0 ? Kind::kQuietNaN : Kind::kSignalingNaN;
}

inline bool is_nan(Kind kind) { return kind == Kind::kQuietNaN || kind == Kind::kSignalingNaN; }
inline bool is_negative(ExtendedBits a) { return (a.sign_exponent & kExtendedSignBit) != 0; }
inline std::uint16_t sign_bit(bool negative) { return negative ? kExtendedSignBit : 0; }

inline Result make(ExtendedBits value, std::uint8_t flags) {
  return Result{value.significand, value.sign_exponent, flags};
}
inline Result zero(bool negative, std::uint8_t flags) {
  return Result{0, sign_bit(negative), flags};
}
inline Result infinity(bool negative, std::uint8_t flags) {
  return Result{kExtendedIntegerBit, static_cast<std::uint16_t>(sign_bit(negative) | kMaxExponent),
                flags};
}
inline Result invalid(std::uint8_t flags) { return make(kIndefinite, flags | kFlagInvalid); }

// A finite non-zero value: significand * 2^(exponent - bias - 63), the significand's top bit set.
// A denormal's exponent goes below 1 here.
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

inline Unpacked unpack(ExtendedBits a) {
  std::int32_t exponent = a.sign_exponent & kExtendedExponentMask;
  if (exponent == 0) exponent = 1;
  const int shift = std::countl_zero(a.significand);
  return Unpacked{is_negative(a), exponent - shift, a.significand << shift};
}

}  // namespace mixcalc::arithmetic::soft

#endif  // MIXCALC_ARITHMETIC_SOFT_FLOAT_PARTS_H_
