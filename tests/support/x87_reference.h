// The x87 unit's own answer to each operation of the software unit (platform/soft_float.h): the
// value it delivers with every exception masked, and the flags it raises, under the program's
// precision and rounding. x86 only. Each operation is one block of x87 instructions, so that the
// compiler can neither reorder nor fold it, with the left operand as the instruction's
// destination.
#ifndef MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_
#define MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_

#include <cstdint>

#include "platform/extended_bits.h"
#include "platform/float_exceptions.h"
#include "platform/soft_float.h"
#include "platform/x87.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::testing::x87_reference {

using platform::ExtendedBits;
using platform::soft::Comparison;
using platform::soft::DoubleResult;
using platform::soft::Order;
using platform::soft::Result;

// The program's control word with all six exceptions masked.
inline constexpr std::uint16_t kAllMasked = platform::kControlWord | platform::kAllFlags;

// Loads kAllMasked for as long as it lives.
class MaskedUnit {
 public:
  MaskedUnit() { platform::reset_x87(kAllMasked); }
  ~MaskedUnit() { platform::reset_x87(MaskedX87::kDefaultControlWord); }
  MaskedUnit(const MaskedUnit&) = delete;
  MaskedUnit& operator=(const MaskedUnit&) = delete;
};

inline Result make_result(long double value, std::uint16_t status) {
  const ExtendedBits bits = to_bits(value);
  return Result{bits.significand, bits.sign_exponent,
                static_cast<std::uint8_t>(status & platform::kAllFlags)};
}

// Each loads st(0) = a, st(1) = b and leaves the result in st(0).
#define MIXCALC_X87_BINARY_OPERATION(name, instruction)                             \
  inline Result name(ExtendedBits a, ExtendedBits b) {                              \
    const long double x = to_long_double(a);                                        \
    const long double y = to_long_double(b);                                        \
    long double r;                                                                  \
    std::uint16_t status;                                                           \
    asm volatile("fnclex\n\tfldt %[y]\n\tfldt %[x]\n\t" instruction                 \
                 " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[status]" \
                 : [r] "=m"(r), [status] "=m"(status)                               \
                 : [x] "m"(x), [y] "m"(y)                                           \
                 : "memory");                                                       \
    return make_result(r, status);                                                  \
  }
MIXCALC_X87_BINARY_OPERATION(add, "fadd")
MIXCALC_X87_BINARY_OPERATION(subtract, "fsub")
MIXCALC_X87_BINARY_OPERATION(multiply, "fmul")
MIXCALC_X87_BINARY_OPERATION(divide, "fdiv")
#undef MIXCALC_X87_BINARY_OPERATION

// a * b + c as two instructions in a row, the status flags gathered over both; the sum is never
// made when the product raises a fault that the program leaves unmasked.
inline Result multiply_then_add(ExtendedBits a, ExtendedBits b, ExtendedBits c) {
  const Result product = multiply(a, b);
  if ((product.flags & platform::kTrappingFlags) != 0) return product;
  Result sum = add(ExtendedBits{product.significand, product.sign_exponent}, c);
  sum.flags |= product.flags;
  return sum;
}

inline Result round_to_integer(ExtendedBits a) {
  const long double x = to_long_double(a);
  long double r;
  std::uint16_t status;
  asm volatile("fnclex\n\tfldt %[x]\n\tfrndint\n\tfstpt %[r]\n\tfnstsw %[status]"
               : [r] "=m"(r), [status] "=m"(status)
               : [x] "m"(x)
               : "memory");
  return make_result(r, status);
}

inline Result from_double(double value) {
  long double r;
  std::uint16_t status;
  asm volatile("fnclex\n\tfldl %[d]\n\tfstpt %[r]\n\tfnstsw %[status]"
               : [r] "=m"(r), [status] "=m"(status)
               : [d] "m"(value)
               : "memory");
  return make_result(r, status);
}

inline DoubleResult to_double(ExtendedBits a) {
  const long double x = to_long_double(a);
  double r;
  std::uint16_t status;
  asm volatile("fnclex\n\tfldt %[x]\n\tfstpl %[r]\n\tfnstsw %[status]"
               : [r] "=m"(r), [status] "=m"(status)
               : [x] "m"(x)
               : "memory");
  return DoubleResult{r, static_cast<std::uint8_t>(status & platform::kAllFlags)};
}

// fucomip for a quiet comparison (equality), fcomip for an ordering, as the compiler emits them.
inline Comparison compare(ExtendedBits a, ExtendedBits b, bool quiet) {
  const long double x = to_long_double(a);
  const long double y = to_long_double(b);
  std::uint16_t status;
  bool below;
  bool zero;
  bool parity;
  if (quiet) {
    asm volatile(
        "fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
        "fnstsw %[status]"
        : [status] "=m"(status), "=@ccb"(below), "=@ccz"(zero), "=@ccp"(parity)
        : [x] "m"(x), [y] "m"(y)
        : "memory");
  } else {
    asm volatile(
        "fnclex\n\tfldt %[y]\n\tfldt %[x]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
        "fnstsw %[status]"
        : [status] "=m"(status), "=@ccb"(below), "=@ccz"(zero), "=@ccp"(parity)
        : [x] "m"(x), [y] "m"(y)
        : "memory");
  }
  const Order order = parity  ? Order::kUnordered
                      : zero  ? Order::kEqual
                      : below ? Order::kLess
                              : Order::kGreater;
  return Comparison{order, static_cast<std::uint8_t>(status & platform::kAllFlags)};
}

}  // namespace mixcalc::testing::x87_reference

#endif  // MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_
