// The arithmetic unit of figures on the processor's x87 unit: long double under the control word
// 0x1332, every operation inline, even unoptimised: a trap's address is its instruction's, which
// then lies in the statement that made the operation, never in one out-of-line copy shared by all.
// Included through arithmetic/extended.h only.
#ifndef MIXCALC_ARITHMETIC_EXTENDED_X87_H_
#define MIXCALC_ARITHMETIC_EXTENDED_X87_H_

#include <cstdint>
#include <cstring>
#include <limits>

#include "arithmetic/arithmetic_unit.h"
#include "arithmetic/extended_bits.h"
#include "arithmetic/x87.h"

namespace mixcalc::arithmetic {

inline constexpr bool kSoftFloat = false;

class Extended {
 public:
  constexpr Extended() = default;

  static Extended from_bits(const ExtendedBits& bits) {
    long double value;
    std::memcpy(&value, &bits, 10);
    return Extended(value);
  }
  ExtendedBits bits() const {
    ExtendedBits bits{};
    std::memcpy(&bits, &value_, 10);
    return bits;
  }
  static constexpr Extended from_uint64(std::uint64_t n) {
    return Extended(static_cast<long double>(n));
  }
  // The load raises invalid for a signalling NaN: as an instruction of its own with its wait, it
  // faults at this statement even when the compiler would fold or drop the widening.
  [[gnu::always_inline]] static Extended from_double(double value) {
    long double widened;
    asm volatile("fldl %1\n\tfwait" : "=t"(widened) : "m"(value));
    return Extended(widened);
  }
  static constexpr Extended infinity() {
    return Extended(std::numeric_limits<long double>::infinity());
  }

  // Each operation waits for its own result: a trap is raised at the wait right after the
  // instruction that faulted. A processor would raise a pending exception at whatever x87
  // instruction comes next (perhaps a later step of the statement), a full-system emulator only
  // at an explicit wait; with the wait here both report the same address.
  [[gnu::always_inline]] friend Extended operator+(Extended a, Extended b) {
    asm volatile("fadd %%st(1), %%st\n\tfwait" : "+t"(a.value_) : "u"(b.value_));
    return a;
  }
  [[gnu::always_inline]] friend Extended operator-(Extended a, Extended b) {
    asm volatile("fsub %%st(1), %%st\n\tfwait" : "+t"(a.value_) : "u"(b.value_));
    return a;
  }
  [[gnu::always_inline]] friend Extended operator*(Extended a, Extended b) {
    asm volatile("fmul %%st(1), %%st\n\tfwait" : "+t"(a.value_) : "u"(b.value_));
    return a;
  }
  [[gnu::always_inline]] friend Extended operator/(Extended a, Extended b) {
    asm volatile("fdiv %%st(1), %%st\n\tfwait" : "+t"(a.value_) : "u"(b.value_));
    return a;
  }
  // The product is rounded to the unit's precision before the sum, as any operation is.
  [[gnu::always_inline]] friend Extended multiply_then_add(Extended a, Extended b, Extended c) {
    return a * b + c;
  }
  // fchs flips the sign of any operand, a signalling NaN too, and raises nothing.
  Extended operator-() const {
    long double negated = value_;
    asm("fchs" : "+t"(negated));
    return Extended(negated);
  }
  // The unit's own compare, not the compiler's pick (which differs between compilers): the quiet
  // fucomi for equality, invalid only on a signalling NaN, and the signalling fcomi for the
  // ordering, invalid on any NaN. Each then waits, as the operations do.
  [[gnu::always_inline]] friend bool operator==(Extended a, Extended b) {
    bool zero;
    bool unordered;
    asm volatile("fucomi %%st(1), %%st\n\tfwait"
                 : "=@ccz"(zero), "=@ccp"(unordered)
                 : "t"(a.value_), "u"(b.value_));
    return zero && !unordered;
  }
  // Asked as b > a: "above" needs both carry and zero clear, which an unordered pair never leaves.
  [[gnu::always_inline]] friend bool operator<(Extended a, Extended b) {
    bool above;
    asm volatile("fcomi %%st(1), %%st\n\tfwait" : "=@cca"(above) : "t"(b.value_), "u"(a.value_));
    return above;
  }
  friend Extended round_to_integer(Extended a);
  friend std::uint64_t to_uint64(Extended a);
  friend double store_double(Extended a);

  static void reset_unit() { reset_x87(kControlWord); }

 private:
  constexpr explicit Extended(long double value) : value_(value) {}

  long double value_ = 0;
};

[[gnu::always_inline]] inline Extended round_to_integer(Extended a) {
  return Extended(x87_round_to_integer(a.value_));
}

inline std::uint64_t to_uint64(Extended a) { return static_cast<std::uint64_t>(a.value_); }

[[gnu::always_inline]] inline double store_double(Extended a) { return x87_store_double(a.value_); }

static_assert(ArithmeticUnit<Extended>);

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_EXTENDED_X87_H_
