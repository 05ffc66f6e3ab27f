// The x87 unit's own answer to each operation of the software unit (arithmetic/soft_float.h): the
// value it delivers with every exception masked, and the flags it raises, under the program's
// precision and rounding. x86 only. Each operation is one block of x87 instructions, so that the
// compiler can neither reorder nor fold it, with the left operand as the instruction's
// destination.
#ifndef MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_
#define MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_

#include <cstdint>

#include "arithmetic/extended_bits.h"
#include "arithmetic/float_exceptions.h"
#include "arithmetic/soft_float.h"
#include "arithmetic/x87.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::testing::x87_reference {

using arithmetic::ExtendedBits;
using arithmetic::soft::Comparison;
using arithmetic::soft::DoubleResult;
using arithmetic::soft::Order;
using arithmetic::soft::Result;

// The program's control word with all six exceptions masked.
inline constexpr std::uint16_t kAllMasked = arithmetic::kControlWord | arithmetic::kAllFlags;

// Loads kAllMasked for as long as it lives.
class MaskedUnit {
 public:
  MaskedUnit() { arithmetic::reset_x87(kAllMasked); }
  ~MaskedUnit() { arithmetic::reset_x87(MaskedX87::kDefaultControlWord); }
  MaskedUnit(const MaskedUnit&) = delete;
  MaskedUnit& operator=(const MaskedUnit&) = delete;
};

inline Result make_result(long double value, std::uint16_t status) {
  const ExtendedBits bits = to_bits(value);
  return Result{bits.significand, bits.sign_exponent,
                static_cast<std::uint8_t>(status & arithmetic::kAllFlags)};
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

// a * b + c as the program's code computes it: fmul, then fadd of c, two instructions each
// rounded to the unit's precision and each able to trap. An unmasked exception of the fmul sets
// the status word's error summary, and the fadd, a waiting instruction, then traps before it
// runs: the operation ends at the product. Whether it does is the unit's own answer, read from
// its status word after the fmul under the program's control word; the value and the flags are
// those of the same instructions with every exception masked, the flags gathered over both.
inline Result multiply_then_add(ExtendedBits a, ExtendedBits b, ExtendedBits c) {
  constexpr std::uint16_t kErrorSummary = 0x80;
  const long double x = to_long_double(a);
  const long double y = to_long_double(b);
  const long double z = to_long_double(c);
  std::uint16_t saved = 0;
  std::uint16_t stop_status;
  // The pending exception is cleared before the caller's control word is put back, so that
  // nothing traps here.
  asm volatile(
      "fnstcw %[saved]\n\tfnclex\n\tfldcw %[program]\n\tfldt %[y]\n\tfldt %[x]\n\t"
      "fmul %%st(1), %%st\n\tfnstsw %[status]\n\tfnclex\n\tfldcw %[saved]\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)"
      : [status] "=m"(stop_status), [saved] "+m"(saved)
      : [program] "m"(arithmetic::kControlWord), [x] "m"(x), [y] "m"(y)
      : "memory");
  long double product;
  long double sum;
  std::uint16_t product_status;
  std::uint16_t sum_status;
  asm volatile(
      "fnclex\n\tfldt %[z]\n\tfldt %[y]\n\tfldt %[x]\n\tfmul %%st(1), %%st\n\t"
      "fnstsw %[product_status]\n\tfld %%st(0)\n\tfstpt %[product]\n\t"
      "fadd %%st(2), %%st\n\tfnstsw %[sum_status]\n\tfstpt %[sum]\n\t"
      "fstp %%st(0)\n\tfstp %%st(0)"
      : [product] "=m"(product), [sum] "=m"(sum), [product_status] "=m"(product_status),
        [sum_status] "=m"(sum_status)
      : [x] "m"(x), [y] "m"(y), [z] "m"(z)
      : "memory");
  if ((stop_status & kErrorSummary) != 0) return make_result(product, product_status);
  return make_result(sum, sum_status);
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
  return DoubleResult{r, static_cast<std::uint8_t>(status & arithmetic::kAllFlags)};
}

// fucomip for a quiet comparison (equality), fcomip for an ordering: the compares of Extended's
// == and <.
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
  return Comparison{order, static_cast<std::uint8_t>(status & arithmetic::kAllFlags)};
}

}  // namespace mixcalc::testing::x87_reference

#endif  // MIXCALC_TESTS_SUPPORT_X87_REFERENCE_H_
