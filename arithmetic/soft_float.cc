#include "arithmetic/soft_float.h"

#include <utility>

#include "arithmetic/soft_float_parts.h"

namespace mixcalc::arithmetic::soft {
namespace {

using fast::divide_wide;
using fast::leading_zeros;
using fast::multiply_wide;
using fast::Wide;

// Rounds significand * 2^(exponent - bias - 127) (bit 127 set; `sticky`: non-zero bits lie
// below) to the extended format: a denormal when below the normal range, infinity beyond it.
// The unit finds a result tiny after rounding it to 64 bits as if the exponent had no bounds:
// a value just below the smallest normal that rounds up to it is not tiny.
Result round_and_pack(bool negative, std::int32_t exponent, Wide significand, bool sticky) {
  std::uint8_t flags = 0;
  const bool rounds_up_to_normal = exponent == 0 && (significand >> 63) == (Wide{1} << 65) - 1;
  const bool tiny = exponent < 1 && !rounds_up_to_normal;
  if (exponent < 1) {
    const std::int32_t shift = 1 - exponent;
    if (shift >= 128) {
      sticky = sticky || significand != 0;
      significand = 0;
    } else {
      sticky = sticky || (significand << (128 - shift)) != 0;
      significand >>= shift;
    }
    exponent = 0;
  }
  auto kept = static_cast<std::uint64_t>(significand >> 64);
  const auto rest = static_cast<std::uint64_t>(significand);
  const bool half = (rest >> 63) != 0;
  const bool beyond_half = (rest << 1) != 0 || sticky;
  if (half || beyond_half) flags |= kFlagInexact;
  if (half && (beyond_half || (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) {
      kept = kExtendedIntegerBit;
      ++exponent;
    }
  }
  // A denormal that rounds up into the integer bit is the smallest normal.
  if (exponent == 0 && (kept & kExtendedIntegerBit) != 0) exponent = 1;
  // Underflow is flagged only when the result is both tiny and inexact. Under the program's
  // control word underflow is masked, and a masked underflow is signalled only when making the
  // result denormal (or zero) lost bits: a tiny result that the format holds exactly, such as
  // half the smallest normal, raises no flag. (Unmasked, tininess alone would raise it.)
  if (tiny && (flags & kFlagInexact) != 0) flags |= kFlagUnderflow;
  if (exponent >= kMaxExponent) return infinity(negative, flags | kFlagOverflow | kFlagInexact);
  return Result{kept, static_cast<std::uint16_t>(sign_bit(negative) | exponent), flags};
}

// An operation with a NaN operand gives a NaN operand made quiet: of two, the one with the larger
// significand (so a quiet one before a signalling one).
Result propagate_nan(ExtendedBits a, Kind kind_a, ExtendedBits b, Kind kind_b, std::uint8_t flags) {
  if (kind_a == Kind::kSignalingNaN || kind_b == Kind::kSignalingNaN) flags |= kFlagInvalid;
  ExtendedBits chosen = is_nan(kind_a) ? a : b;
  if (is_nan(kind_a) && is_nan(kind_b)) {
    if (b.significand > a.significand || (b.significand == a.significand && !is_negative(b))) {
      chosen = b;
    }
  }
  chosen.significand |= kQuietBit;
  return make(chosen, flags);
}

std::uint8_t denormal_flag(Kind kind_a, Kind kind_b) {
  return kind_a == Kind::kDenormal || kind_b == Kind::kDenormal ? kFlagDenormal : 0;
}

// What every two-operand operation settles first: a refused operand or a NaN decides the result
// alone; otherwise the kinds go on, with the denormal flag that either operand raises.
struct Screened {
  Kind kind_a;
  Kind kind_b;
  std::uint8_t flags;
  bool settled;
  Result result;  // when settled
};

Screened screen(ExtendedBits a, ExtendedBits b) {
  Screened s{kind_of(a), kind_of(b), 0, true, {}};
  if (s.kind_a == Kind::kUnsupported || s.kind_b == Kind::kUnsupported) {
    s.result = invalid(0);
  } else if (is_nan(s.kind_a) || is_nan(s.kind_b)) {
    s.result = propagate_nan(a, s.kind_a, b, s.kind_b, 0);
  } else {
    s.settled = false;
    s.flags = denormal_flag(s.kind_a, s.kind_b);
  }
  return s;
}

Result add_magnitudes(ExtendedBits a, ExtendedBits b, std::uint8_t flags) {
  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);
  }
  const std::int32_t distance = x.exponent - y.exponent;
  const Wide big = Wide{x.significand} << 63;
  Wide small = Wide{y.significand} << 63;
  // Bits shifted out lie far below the rounding place (the shift is then 64 or more), so one set
  // bit at the bottom stands for all of them.
  if (distance >= 127) {
    small = 1;
  } else if (distance > 0) {
    const bool lost = (small << (128 - distance)) != 0;
    small = (small >> distance) | Wide{lost};
  }
  Wide sum;
  if (x.negative == y.negative) {
    sum = big + small;
  } else {
    sum = big - small;
    if (sum == 0) return zero(false, flags);
  }
  const int shift = leading_zeros(sum);
  Result result = round_and_pack(x.negative, x.exponent + 1 - shift, sum << shift, false);
  result.flags |= flags;
  return result;
}

Result add_signed(ExtendedBits a, ExtendedBits b, bool flip_b) {
  const Screened s = screen(a, b);
  if (s.settled) return s.result;
  const Kind kind_a = s.kind_a;
  const Kind kind_b = s.kind_b;
  const std::uint8_t flags = s.flags;
  if (flip_b) b.sign_exponent ^= kExtendedSignBit;
  if (kind_a == Kind::kInfinity || kind_b == Kind::kInfinity) {
    if (kind_a == kind_b && is_negative(a) != is_negative(b)) return invalid(flags);
    return make(kind_a == Kind::kInfinity ? a : b, flags);
  }
  if (kind_a == Kind::kZero && kind_b == Kind::kZero) {
    return zero(is_negative(a) && is_negative(b), flags);
  }
  if (kind_a == Kind::kZero || kind_b == Kind::kZero) {
    // The other operand comes out normalized: a pseudo-denormal as the normal it stands for.
    const Unpacked x = unpack(kind_a == Kind::kZero ? b : a);
    Result result = round_and_pack(x.negative, x.exponent, Wide{x.significand} << 64, false);
    result.flags |= flags;
    return result;
  }
  return add_magnitudes(a, b, flags);
}

}  // namespace

namespace general {

Result add(ExtendedBits a, ExtendedBits b) { return add_signed(a, b, false); }

Result subtract(ExtendedBits a, ExtendedBits b) { return add_signed(a, b, true); }

Result multiply(ExtendedBits a, ExtendedBits b) {
  const Screened s = screen(a, b);
  if (s.settled) return s.result;
  const Kind kind_a = s.kind_a;
  const Kind kind_b = s.kind_b;
  const std::uint8_t flags = s.flags;
  const bool negative = is_negative(a) != is_negative(b);
  if (kind_a == Kind::kInfinity || kind_b == Kind::kInfinity) {
    if (kind_a == Kind::kZero || kind_b == Kind::kZero) return invalid(flags);
    return infinity(negative, flags);
  }
  if (kind_a == Kind::kZero || kind_b == Kind::kZero) return zero(negative, flags);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  const Wide product = multiply_wide(x.significand, y.significand);
  const int shift = leading_zeros(product);  // 0 or 1
  Result result = round_and_pack(negative, x.exponent + y.exponent - kBias + 1 - shift,
                                 product << shift, false);
  result.flags |= flags;
  return result;
}

Result divide(ExtendedBits a, ExtendedBits b) {
  const Screened s = screen(a, b);
  if (s.settled) return s.result;
  const Kind kind_a = s.kind_a;
  const Kind kind_b = s.kind_b;
  const std::uint8_t flags = s.flags;
  const bool negative = is_negative(a) != is_negative(b);
  if (kind_a == Kind::kInfinity) {
    return kind_b == Kind::kInfinity ? invalid(flags) : infinity(negative, flags);
  }
  if (kind_b == Kind::kInfinity) return zero(negative, flags);
  if (kind_b == Kind::kZero) {
    // A division by zero is found before a denormal dividend is noticed.
    return kind_a == Kind::kZero ? invalid(flags) : infinity(negative, kFlagZeroDivide);
  }
  if (kind_a == Kind::kZero) return zero(negative, flags);
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // The quotient's first 64 or 65 bits and the remainder; both significands have their top bit
  // set, so the high part of the quotient is 0 or 1 and the rest needs one 128-by-64 division.
  std::uint64_t high = 0;
  std::uint64_t numerator = x.significand;
  if (numerator >= y.significand) {
    high = 1;
    numerator -= y.significand;
  }
  const WideQuotient division = divide_wide(Wide{numerator} << 64, y.significand);
  const std::uint64_t low = division.quotient;
  std::uint64_t remainder = division.remainder;
  Wide quotient = (Wide{high} << 64) | low;
  std::int32_t exponent = x.exponent - y.exponent + kBias;
  if (high == 0) {
    // 64 bits only: one more from the remainder, so that the rounding bit is exact.
    const Wide twice = Wide{remainder} << 1;
    const bool bit = twice >= y.significand;
    remainder = static_cast<std::uint64_t>(bit ? twice - y.significand : twice);
    quotient = (quotient << 1) | Wide{bit};
    --exponent;
  }
  Result result = round_and_pack(negative, exponent, quotient << 63, remainder != 0);
  result.flags |= flags;
  return result;
}

Result multiply_then_add(ExtendedBits a, ExtendedBits b, ExtendedBits c) {
  const Result product = multiply(a, b);
  if ((product.flags & kTrappingFlags) != 0) return product;
  Result sum = add(ExtendedBits{product.significand, product.sign_exponent}, c);
  sum.flags |= product.flags;
  return sum;
}

Result round_to_integer(ExtendedBits a) {
  const Kind kind = kind_of(a);
  switch (kind) {
    case Kind::kUnsupported:
      return invalid(0);
    case Kind::kSignalingNaN:
      return make(ExtendedBits{a.significand | kQuietBit, a.sign_exponent}, kFlagInvalid);
    case Kind::kQuietNaN:
    case Kind::kInfinity:
    case Kind::kZero:
      return make(a, 0);
    default:
      break;
  }
  const std::uint8_t flags = kind == Kind::kDenormal ? kFlagDenormal : 0;
  const Unpacked x = unpack(a);
  const std::int32_t power = x.exponent - kBias;  // 2^power <= |a| < 2^(power + 1)
  if (power >= 63) return make(a, flags);
  if (power < -1) return zero(x.negative, flags | kFlagInexact);
  const int fraction_bits = 63 - power;  // 1 to 64
  const Wide value = x.significand;
  auto integer = static_cast<std::uint64_t>(value >> fraction_bits);
  const Wide fraction = value & ((Wide{1} << fraction_bits) - 1);
  const Wide half = Wide{1} << (fraction_bits - 1);
  if (fraction > half || (fraction == half && (integer & 1) != 0)) ++integer;
  const std::uint8_t inexact = fraction != 0 ? kFlagInexact : 0;
  if (integer == 0) return zero(x.negative, flags | inexact);
  ExtendedBits rounded = from_uint64(integer);
  rounded.sign_exponent |= sign_bit(x.negative);
  return make(rounded, flags | inexact);
}

Comparison compare(ExtendedBits a, ExtendedBits b, bool quiet) {
  const Kind kind_a = kind_of(a);
  const Kind kind_b = kind_of(b);
  if (kind_a == Kind::kUnsupported || kind_b == Kind::kUnsupported) {
    return Comparison{Order::kUnordered, kFlagInvalid};
  }
  if (is_nan(kind_a) || is_nan(kind_b)) {
    const bool signalling = kind_a == Kind::kSignalingNaN || kind_b == Kind::kSignalingNaN;
    return Comparison{Order::kUnordered, !quiet || signalling ? kFlagInvalid : std::uint8_t{0}};
  }
  const std::uint8_t flags = denormal_flag(kind_a, kind_b);
  if (kind_a == Kind::kZero && kind_b == Kind::kZero) return Comparison{Order::kEqual, flags};
  // Among finite and infinite values of one sign, the exponent and then the significand order
  // the magnitudes (a pseudo-denormal ranks as exponent 1).
  const auto magnitude = [](ExtendedBits v) {
    std::uint32_t exponent = v.sign_exponent & kExtendedExponentMask;
    if (exponent == 0 && v.significand != 0) exponent = 1;
    return (Wide{exponent} << 64) | v.significand;
  };
  const bool negative_a = is_negative(a) && kind_a != Kind::kZero;
  const bool negative_b = is_negative(b) && kind_b != Kind::kZero;
  if (negative_a != negative_b) {
    return Comparison{negative_a ? Order::kLess : Order::kGreater, flags};
  }
  const Wide ma = magnitude(a);
  const Wide mb = magnitude(b);
  if (ma == mb) return Comparison{Order::kEqual, flags};
  const bool less = (ma < mb) != negative_a;
  return Comparison{less ? Order::kLess : Order::kGreater, flags};
}

}  // namespace general
}  // namespace mixcalc::arithmetic::soft
