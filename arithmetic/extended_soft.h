// The arithmetic unit of figures in software (arithmetic/soft_float.h): the flags that the
// program's control word leaves unmasked become faults here, at once, raised from the statement
// that made the operation. Included through arithmetic/extended.h only.
#ifndef MIXCALC_ARITHMETIC_EXTENDED_SOFT_H_
#define MIXCALC_ARITHMETIC_EXTENDED_SOFT_H_

#include <cstdint>

#include "arithmetic/arithmetic_unit.h"
#include "arithmetic/extended_bits.h"
#include "arithmetic/float_exceptions.h"
#include "arithmetic/soft_float.h"
#include "platform/fault_place.h"
#include "platform/platform.h"

namespace mixcalc::arithmetic {

inline constexpr bool kSoftFloat = true;

class Extended;

namespace soft_detail {

[[noreturn, gnu::noinline, gnu::cold]] inline void raise_float_fault(std::uint8_t flags,
                                                                     std::uintptr_t address) {
  platform::FaultRecord fault{};
  fault.code = float_fault_code(flags);
  fault.address = address;
  platform::raise_fault(fault);
}

// The general path of each operation, the only one that can fault (the inline one settles only
// operands whose sole flag is inexact). A fault is raised with this call's return address, which
// lies in the statement that made the operation, as an x87 instruction lies in its own. That
// holds by construction, whatever the optimiser: a call that returns to its own statement cannot
// be shared with another statement's, and the result comes back through the caller's frame, so
// the call is never turned into a jump that would return past its statement.
struct CheckedPath {
  template <auto kGeneral, typename Out, typename... Operands>
  [[gnu::noinline]] static void run(Out& out, Operands... operands) {
    out = kGeneral(operands...);
    if ((out.flags & kTrappingFlags) != 0) [[unlikely]] {
      raise_float_fault(out.flags, platform::raised_fault_address());
    }
  }
};

// The value that `result` holds.
[[gnu::always_inline]] inline Extended value_of(soft::Result result);

}  // namespace soft_detail

class Extended {
 public:
  constexpr Extended() = default;

  static constexpr Extended from_bits(const ExtendedBits& bits) {
    return Extended(bits.significand, bits.sign_exponent);
  }
  constexpr ExtendedBits bits() const { return ExtendedBits{significand_, sign_exponent_}; }
  static constexpr Extended from_uint64(std::uint64_t n) { return from_bits(soft::from_uint64(n)); }
  [[gnu::always_inline]] static Extended from_double(double value) {
    return soft_detail::value_of(soft::from_double<soft_detail::CheckedPath>(value));
  }
  static constexpr Extended infinity() {
    return Extended(kExtendedIntegerBit, kExtendedExponentMask);
  }

  [[gnu::always_inline]] friend Extended operator+(Extended a, Extended b) {
    return soft_detail::value_of(soft::add<soft_detail::CheckedPath>(a.bits(), b.bits()));
  }
  [[gnu::always_inline]] friend Extended operator-(Extended a, Extended b) {
    return soft_detail::value_of(soft::subtract<soft_detail::CheckedPath>(a.bits(), b.bits()));
  }
  [[gnu::always_inline]] friend Extended operator*(Extended a, Extended b) {
    return soft_detail::value_of(soft::multiply<soft_detail::CheckedPath>(a.bits(), b.bits()));
  }
  [[gnu::always_inline]] friend Extended operator/(Extended a, Extended b) {
    return soft_detail::value_of(soft::divide<soft_detail::CheckedPath>(a.bits(), b.bits()));
  }
  [[gnu::always_inline]] friend Extended multiply_then_add(Extended a, Extended b, Extended c) {
    return soft_detail::value_of(
        soft::multiply_then_add<soft_detail::CheckedPath>(a.bits(), b.bits(), c.bits()));
  }
  constexpr Extended operator-() const {
    return Extended(significand_, static_cast<std::uint16_t>(sign_exponent_ ^ kExtendedSignBit));
  }
  [[gnu::always_inline]] friend bool operator==(Extended a, Extended b) {
    const soft::Comparison c = soft::compare<soft_detail::CheckedPath>(a.bits(), b.bits(), true);
    return c.order == soft::Order::kEqual;
  }
  [[gnu::always_inline]] friend bool operator<(Extended a, Extended b) {
    const soft::Comparison c = soft::compare<soft_detail::CheckedPath>(a.bits(), b.bits(), false);
    return c.order == soft::Order::kLess;
  }

  // The software unit keeps no state between operations.
  static void reset_unit() {}

 private:
  constexpr Extended(std::uint64_t significand, std::uint16_t sign_exponent)
      : significand_(significand), sign_exponent_(sign_exponent) {}

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

[[gnu::always_inline]] inline Extended round_to_integer(Extended a) {
  return soft_detail::value_of(soft::round_to_integer<soft_detail::CheckedPath>(a.bits()));
}

inline std::uint64_t to_uint64(Extended a) {
  const ExtendedBits bits = a.bits();
  const std::int32_t shift =
      63 - ((bits.sign_exponent & kExtendedExponentMask) - kExtendedExponentBias);
  return shift >= 64 ? 0 : bits.significand >> shift;
}

[[gnu::always_inline]] inline double store_double(Extended a) {
  return soft::to_double<soft_detail::CheckedPath>(a.bits()).value;
}

[[gnu::always_inline]] inline Extended soft_detail::value_of(soft::Result result) {
  return Extended::from_bits(ExtendedBits{result.significand, result.sign_exponent});
}

static_assert(ArithmeticUnit<Extended>);

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_EXTENDED_SOFT_H_
