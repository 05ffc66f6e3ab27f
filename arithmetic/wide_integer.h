// The unsigned 128-bit integer of the software unit (`Wide`): the compiler's own where it has one,
// so that 64-bit targets keep their native code, and two 64-bit words where it has none (32-bit
// targets). MIXCALC_TWO_WORD_WIDE=1 takes the two words where both exist, to test them there.
//
// Both forms offer the same operations, with the native type's meaning and preconditions:
// construction from std::uint64_t (implicit) and conversion back to it (explicit, keeping the low
// 64 bits); + and - modulo 2^128; |, &; shifts << and >> (and <<=, >>=) by 0 to 127 bits; ==, !=,
// <, <=, >, >=. Beside them, as functions on either form:
//   multiply_wide(a, b)  the exact 128-bit product of two 64-bit numbers;
//   divide_wide(n, d)    quotient and remainder, for d != 0 and a quotient that fits 64 bits
//                        (the high word of n below d);
//   leading_zeros(n)     0 to 128, 128 for zero.
// Example: divide_wide(Wide{3} << 64 | 5, 4) gives quotient 0xC000000000000001, remainder 1.
#ifndef MIXCALC_ARITHMETIC_WIDE_INTEGER_H_
#define MIXCALC_ARITHMETIC_WIDE_INTEGER_H_

#include <bit>
#include <compare>
#include <cstdint>

namespace mixcalc::arithmetic {

struct WideQuotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

class TwoWordInteger {
 public:
  constexpr TwoWordInteger() = default;
  // Implicit, as the native type converts: the unit mixes 64-bit numbers into its expressions.
  constexpr TwoWordInteger(std::uint64_t low) : low_(low) {}
  constexpr TwoWordInteger(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  explicit constexpr operator std::uint64_t() const { return low_; }

  friend constexpr TwoWordInteger operator+(TwoWordInteger a, TwoWordInteger b) {
    const std::uint64_t low = a.low_ + b.low_;
    return TwoWordInteger{a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
  }
  friend constexpr TwoWordInteger operator-(TwoWordInteger a, TwoWordInteger b) {
    return TwoWordInteger{a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
  }
  friend constexpr TwoWordInteger operator|(TwoWordInteger a, TwoWordInteger b) {
    return TwoWordInteger{a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr TwoWordInteger operator&(TwoWordInteger a, TwoWordInteger b) {
    return TwoWordInteger{a.high_ & b.high_, a.low_ & b.low_};
  }
  // 0 <= n <= 127; a word shifted by 64 would be undefined, so each width has its branch.
  friend constexpr TwoWordInteger operator<<(TwoWordInteger a, int n) {
    if (n == 0) return a;
    if (n < 64) return TwoWordInteger{(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
    return TwoWordInteger{a.low_ << (n - 64), 0};
  }
  friend constexpr TwoWordInteger operator>>(TwoWordInteger a, int n) {
    if (n == 0) return a;
    if (n < 64) return TwoWordInteger{a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
    return TwoWordInteger{0, a.high_ >> (n - 64)};
  }
  constexpr TwoWordInteger& operator<<=(int n) { return *this = *this << n; }
  constexpr TwoWordInteger& operator>>=(int n) { return *this = *this >> n; }

  // Member-wise, high word first: the order of the numbers.
  friend constexpr bool operator==(const TwoWordInteger&, const TwoWordInteger&) = default;
  friend constexpr std::strong_ordering operator<=>(const TwoWordInteger&,
                                                    const TwoWordInteger&) = default;

 private:
  std::uint64_t high_ = 0;  // declared first, for the order above
  std::uint64_t low_ = 0;
};

// Four 32-bit partial products; the middle column's sum stays below 3 * 2^32.
constexpr TwoWordInteger multiply_two_words(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const std::uint64_t low_low = (a & kHalf) * (b & kHalf);
  const std::uint64_t low_high = (a & kHalf) * (b >> 32);
  const std::uint64_t high_low = (a >> 32) * (b & kHalf);
  const std::uint64_t high_high = (a >> 32) * (b >> 32);
  const std::uint64_t middle = (low_low >> 32) + (low_high & kHalf) + (high_low & kHalf);
  return TwoWordInteger{high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
                        (middle << 32) | (low_low & kHalf)};
}

namespace wide_detail {

// floor((top * 2^32 + digit) / divisor) for a divisor with its top bit set, top < divisor and
// digit < 2^32, so that the quotient has 32 bits. The guess from the divisor's high half is at
// most two too large; each step down is checked exactly against the whole divisor.
constexpr std::uint64_t quotient_digit(std::uint64_t top, std::uint64_t digit,
                                       std::uint64_t divisor) {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const std::uint64_t divisor_high = divisor >> 32;
  const std::uint64_t divisor_low = divisor & kHalf;
  std::uint64_t guess = top / divisor_high;
  if (guess > kHalf) guess = kHalf;
  std::uint64_t rest = top - guess * divisor_high;
  // guess * divisor exceeds the dividend exactly when guess * divisor_low exceeds
  // rest * 2^32 + digit, which cannot happen once rest has 33 bits.
  while (rest <= kHalf && guess * divisor_low > ((rest << 32) | digit)) {
    --guess;
    rest += divisor_high;
  }
  return guess;
}

}  // namespace wide_detail

// Long division in two 32-bit digits after shifting the divisor's top bit into place.
constexpr WideQuotient divide_wide(TwoWordInteger n, std::uint64_t d) {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const int shift = std::countl_zero(d);
  const std::uint64_t divisor = d << shift;
  const std::uint64_t top = shift == 0 ? n.high() : (n.high() << shift) | (n.low() >> (64 - shift));
  const std::uint64_t bottom = n.low() << shift;
  // Each partial remainder is below the divisor, so the words' wrap-around leaves it exact.
  const std::uint64_t high_digit = wide_detail::quotient_digit(top, bottom >> 32, divisor);
  const std::uint64_t middle = ((top << 32) | (bottom >> 32)) - high_digit * divisor;
  const std::uint64_t low_digit = wide_detail::quotient_digit(middle, bottom & kHalf, divisor);
  const std::uint64_t remainder = ((middle << 32) | (bottom & kHalf)) - low_digit * divisor;
  return WideQuotient{(high_digit << 32) | low_digit, remainder >> shift};
}

constexpr int leading_zeros(TwoWordInteger n) {
  return n.high() != 0 ? std::countl_zero(n.high()) : 64 + std::countl_zero(n.low());
}

#ifdef __SIZEOF_INT128__
using NativeWideInteger = unsigned __int128;

constexpr WideQuotient divide_wide(NativeWideInteger n, std::uint64_t d) {
  return WideQuotient{static_cast<std::uint64_t>(n / d), static_cast<std::uint64_t>(n % d)};
}

constexpr int leading_zeros(NativeWideInteger n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(n));
}
#endif

#if defined(__SIZEOF_INT128__) && !(defined(MIXCALC_TWO_WORD_WIDE) && MIXCALC_TWO_WORD_WIDE)
using Wide = NativeWideInteger;
constexpr Wide multiply_wide(std::uint64_t a, std::uint64_t b) { return Wide{a} * b; }
#else
using Wide = TwoWordInteger;
constexpr Wide multiply_wide(std::uint64_t a, std::uint64_t b) { return multiply_two_words(a, b); }
#endif

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_WIDE_INTEGER_H_
