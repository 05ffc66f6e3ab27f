// An extended value shown bit for bit, for failure messages.
#ifndef MIXCALC_TESTS_SUPPORT_EXTENDED_HEX_H_
#define MIXCALC_TESTS_SUPPORT_EXTENDED_HEX_H_

#include <cstdio>
#include <string>

#include "arithmetic/extended_bits.h"

namespace mixcalc::testing {

// "0x<sign and exponent>:<significand>"; 1 gives "0x3FFF:8000000000000000".
inline std::string hex(const arithmetic::ExtendedBits& bits) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%04X:%016llX", bits.sign_exponent,
                static_cast<unsigned long long>(bits.significand));
  return text;
}

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_EXTENDED_HEX_H_
