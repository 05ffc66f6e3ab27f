// The seeded token and value sets that each benchmark pair shares.
#ifndef MIXCALC_BENCH_BENCH_INPUTS_H_
#define MIXCALC_BENCH_BENCH_INPUTS_H_

#include <string>
#include <vector>

namespace mixcalc::bench {

// Tokens in the shapes of `20`, `63.699268`, a 30-digit integer, `0.` and 29 digits, `1.5e300`,
// `3` and `70`, with seeded digits; with `huge_exponent`, `1e-4000` follows each group of seven.
// Every token converts without a trap under the program's control word.
std::vector<std::string> make_ordinary_tokens(bool huge_exponent);

// 30-digit integers with a non-zero lead digit.
std::vector<std::string> make_digits30_tokens();

// The eight answer values 5, 50, 63.699268, 2.675, 99.995, 0.125, 1234.5678 and 1e20 in a seeded
// order, each as often as the others.
std::vector<double> make_values8();

// The answer text of each of the eight values at precision 2, in the order above.
struct ExpectedText {
  double value;
  const char* text;
};
extern const ExpectedText kValues8Texts[8];

}  // namespace mixcalc::bench

#endif  // MIXCALC_BENCH_BENCH_INPUTS_H_
