// The text of a figure for a given width and precision, without the blank fill. Pure.
#ifndef MIXCALC_FIGURES_FIGURE_TEXT_H_
#define MIXCALC_FIGURES_FIGURE_TEXT_H_

#include <cstdint>

namespace mixcalc::figures {

// The longest text: a sign, 37 integer digits, the point and 216 decimals.
inline constexpr std::int32_t kMaxFigureText = 255;
inline constexpr std::int32_t kMaxPrecision = 216;

// Writes the text of `figure` to `text` (room for kMaxFigureText bytes) and returns its length.
// NaN gives "Nan" and infinities "+Inf" and "-Inf". A precision of 0 or more (more than 216 counts
// as 216) gives the fixed form: "-" when the sign bit is set, the integer digits, and "." and the
// decimals when the precision is not 0; e.g. -2.345 at precision 2 gives "-2.35", 2.675 gives
// "2.67" (its double lies below 2.675). A negative precision, or a magnitude of 2^120 or more,
// gives the exponent form, whose length is the width clamped to 10 .. 26: a blank or "-", a
// mantissa of 8 digits fewer than that length (2 to 18, so 1 to 17 decimals), "E", the exponent's
// sign and four digits; e.g. 10^300 at width 0 gives " 1.0E+0300", at width 20
// " 1.00000000000E+0300".
// A figure shows at most 19 significant digits, a lead 1 and 18 more (1.5e35 gives
// "149999999999999995300000000000000000.00", 1e35 "99999999999999996900000000000000000.00");
// later places are zeros.
std::int32_t format_figure(double figure, std::int32_t width, std::int32_t precision, char* text);

}  // namespace mixcalc::figures

#endif  // MIXCALC_FIGURES_FIGURE_TEXT_H_
