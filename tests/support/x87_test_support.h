// Helpers for tests that watch the x87 unit itself (x86 processors only).
#ifndef MIXCALC_TESTS_SUPPORT_X87_TEST_SUPPORT_H_
#define MIXCALC_TESTS_SUPPORT_X87_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "arithmetic/extended.h"
#include "arithmetic/extended_bits.h"
#include "arithmetic/float_exceptions.h"
#include "arithmetic/x87.h"
#include "tests/support/extended_hex.h"

namespace mixcalc::testing {

// The program's control word with its three traps masked, so that a fault shows as a flag in the
// status word instead of ending the test.
class MaskedX87 {
 public:
  MaskedX87() { arithmetic::reset_x87(arithmetic::kControlWord | arithmetic::kTrappingFlags); }
  ~MaskedX87() { arithmetic::reset_x87(kDefaultControlWord); }
  MaskedX87(const MaskedX87&) = delete;
  MaskedX87& operator=(const MaskedX87&) = delete;

  std::uint8_t flags() const {
    return static_cast<std::uint8_t>(arithmetic::read_x87_status_word() & arithmetic::kAllFlags);
  }

  // What the unit holds at a process's start: every exception masked.
  static constexpr std::uint16_t kDefaultControlWord = 0x037F;
};

inline arithmetic::ExtendedBits to_bits(long double value) {
  arithmetic::ExtendedBits bits{};
  std::memcpy(&bits, &value, 10);
  return bits;
}

inline long double to_long_double(const arithmetic::ExtendedBits& bits) {
  long double value;
  std::memcpy(&value, &bits, 10);
  return value;
}

// The same value on the arithmetic unit of figures, whichever unit the build has.
inline arithmetic::Extended to_extended(long double value) {
  return arithmetic::Extended::from_bits(to_bits(value));
}

inline std::string hex(long double value) { return hex(to_bits(value)); }

inline bool same_bits(long double a, long double b) { return to_bits(a) == to_bits(b); }

// The extended value with these bits: sign and biased exponent, then the significand.
inline long double from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return to_long_double(arithmetic::ExtendedBits{significand, sign_exponent});
}

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_X87_TEST_SUPPORT_H_
