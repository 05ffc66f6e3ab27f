// Turns one token of input into a figure. Pure: bytes in, an extended value out, no I/O.
#ifndef MIXCALC_FIGURES_FIGURE_READER_H_
#define MIXCALC_FIGURES_FIGURE_READER_H_

#include <cstdint>

#include "arithmetic/extended.h"

namespace mixcalc::figures {

// The most bytes a token can have; the input stream cuts longer runs into several tokens.
inline constexpr std::int32_t kMaxTokenLength = 64;

struct ConvertedToken {
  arithmetic::Extended value;
  bool is_figure;
};

// Converts `token` (1 to 64 non-blank bytes). A figure is an optional sign followed by at least
// one byte of: digits, optionally "." and digits, optionally "E" or "e", an optional sign and at
// least one digit. The digits are gathered into M (each step M * 10 + digit, rounded to a 64-bit
// significand), then scaled by 10^(exponent - number of fraction digits): a scale of 5120 or more
// gives infinity (zero when M is 0), one of -5120 or less gives zero; a "-" flips the sign last.
// A token that is not a figure delivers M as gathered up to where it left the grammar, unsigned.
// Examples: "2.5E2" gives 250; "-." gives -0; "1.5.2" is no figure and delivers 15.
// A finite result beyond the extended range traps as an overflow under the program's control word.
ConvertedToken convert_token(const std::uint8_t* token, std::int32_t length);

}  // namespace mixcalc::figures

#endif  // MIXCALC_FIGURES_FIGURE_READER_H_
