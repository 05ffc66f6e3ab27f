// The figure reader and formatter timed beside the C library's general routines on the same
// seeded inputs, on the build's arithmetic unit (the x87 under the program's control word, or the
// software unit). Results are cross-checked before any
// timing; the printed ratios are the figures to quote, never a pass or a fail.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arithmetic/extended.h"
#include "arithmetic/wide_integer.h"
#include "bench/bench_inputs.h"
#include "bench/ratio_reporter.h"
#include "figures/figure_reader.h"
#include "figures/figure_text.h"
#include "figures/pow10_tables.h"

namespace mixcalc::bench {
namespace {

// 10^27 = 2^27 * 5^27 and 5^27 < 2^64: up to there a power of ten is exact, so up to 19 digits
// scaled by at most 27 places take one rounding, as in strtold, and must agree bit for bit.
constexpr int kMaxExactDigits = 19;
constexpr int kMaxExactScale = 27;
// The extra byte holds the terminating NUL that snprintf writes after a text of full length.
constexpr int kFigureTextRoom = figures::kMaxFigureText + 1;

struct TokenSet {
  const char* name;
  std::vector<std::string> tokens;
};

// Built on the first call and kept until the program ends, because register_benchmarks hands out
// pointers to the elements.
const std::vector<TokenSet>& token_sets() {
  static const std::vector<TokenSet> sets = {
      {"ordinary", make_ordinary_tokens(false)},
      {"huge_exponent", make_ordinary_tokens(true)},
      {"digits30", make_digits30_tokens()},
  };
  return sets;
}

const std::vector<double>& values8() {
  static const std::vector<double> values = make_values8();
  return values;
}

// Called before the checks and again as each benchmark function starts, so that the checks and
// both sides of a pair compute under the same settings of the arithmetic unit.
void load_float_environment() { arithmetic::Extended::reset_unit(); }

figures::ConvertedToken read_token(const std::string& token) {
  return figures::convert_token(reinterpret_cast<const std::uint8_t*>(token.data()),
                                static_cast<std::int32_t>(token.size()));
}

// Digits gathered and the decimal scale, as the reader sees them.
bool is_single_rounding(const std::string& token) {
  int digits = 0;
  int fraction_digits = 0;
  bool in_fraction = false;
  int exponent = 0;
  std::size_t i = 0;
  for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
    if (token[i] == '.') {
      in_fraction = true;
    } else if (token[i] >= '0' && token[i] <= '9') {
      // Leading and trailing zeros count too, so the total can only overstate the significant
      // digits: `0.` and 29 digits counts as 30 and is not held to bit equality.
      ++digits;
      if (in_fraction) ++fraction_digits;
    }
  }
  // The loop stopped on the exponent letter, so atoi starts at the sign or digit after it; without
  // a letter, i equals the size and the exponent stays 0.
  if (i < token.size()) exponent = std::atoi(token.c_str() + i + 1);
  // `63.699268` has 8 digits, 6 of them in the fraction, so its scale is -6 and it qualifies;
  // `1.5e300` has scale 300 - 1 = 299 and does not.
  const int scale = exponent - fraction_digits;
  return digits <= kMaxExactDigits && scale >= -kMaxExactScale && scale <= kMaxExactScale;
}

// Ten bytes of an x87 long double carry the value and the rest is padding without defined content,
// so the padding is left out and the struct starts zeroed.
arithmetic::ExtendedBits bits_of(long double value) {
  arithmetic::ExtendedBits bits{};
  std::memcpy(&bits, &value, 10);
  return bits;
}

// Distance in units of the last place between two positive normal extended values.
std::uint64_t ulps_apart(arithmetic::ExtendedBits a, arithmetic::ExtendedBits b) {
  // The exponent above 63 fraction bits, without the integer bit, makes neighbouring normal values
  // differ by 1 even across a power of two: the largest value below 2 has key 0x4000 * 2^63 - 1,
  // and 2 itself has 0x4000 * 2^63. A key takes up to 78 bits, hence the wide type.
  const auto key = [](const arithmetic::ExtendedBits& bits) {
    return (static_cast<arithmetic::Wide>(bits.sign_exponent & 0x7FFF) << 63) +
           (bits.significand & ~(std::uint64_t{1} << 63));
  };
  const arithmetic::Wide x = key(a);
  const arithmetic::Wide y = key(b);
  return static_cast<std::uint64_t>(x > y ? x - y : y - x);
}

// Reads the tokens with both routines and fails on a rejected token or on a single-rounding token
// whose bits differ; other differences are counted and measured but tolerated. A failure does not
// end the loop, so one run lists them all.
bool check_reader() {
  bool good = true;
  for (const TokenSet& set : token_sets()) {
    int single = 0;
    int differ = 0;
    std::uint64_t widest = 0;
    for (const std::string& token : set.tokens) {
      const figures::ConvertedToken ours = read_token(token);
      const long double theirs = std::strtold(token.c_str(), nullptr);
      if (!ours.is_figure) {
        std::printf("check: reader/%s: \"%s\" is no figure\n", set.name, token.c_str());
        good = false;
        continue;
      }
      if (ours.value.bits() == bits_of(theirs)) {
        // Equal tokens that may need more than one rounding enter neither count, so the two
        // printed counts need not add up to the number of tokens.
        single += is_single_rounding(token) ? 1 : 0;
        continue;
      }
      if (is_single_rounding(token)) {
        std::printf("check: reader/%s: \"%s\" differs from strtold\n", set.name, token.c_str());
        good = false;
        continue;
      }
      ++differ;
      const std::uint64_t apart = ulps_apart(ours.value.bits(), bits_of(theirs));
      if (apart > widest) widest = apart;
    }
    std::printf(
        "check: reader/%s: %zu tokens, %d single-rounding ones equal to strtold; %d others "
        "differ by at most %llu ulp\n",
        set.name, set.tokens.size(), single, differ, static_cast<unsigned long long>(widest));
  }
  return good;
}

bool check_formatter() {
  bool good = true;
  for (const ExpectedText& expected : kValues8Texts) {
    char text[kFigureTextRoom];
    const std::int32_t length = figures::format_figure(expected.value, 0, 2, text);
    // The returned length bounds the text here and in the message below, so neither relies on a
    // terminator.
    if (std::string(text, length) != expected.text) {
      std::printf("check: formatter: %.17g gives \"%.*s\", not \"%s\"\n", expected.value, length,
                  text, expected.text);
      good = false;
    }
    char theirs[kFigureTextRoom];
    std::snprintf(theirs, sizeof theirs, "%.2Lf", static_cast<long double>(expected.value));
    // A different text from snprintf is reported without failing the check: 0.125, for one, is
    // exact in binary and a true tie at two places, so its text depends on how ties are broken.
    if (std::strcmp(theirs, expected.text) != 0) {
      std::printf("check: snprintf gives \"%s\" for \"%s\" (ties and digits of its own)\n", theirs,
                  expected.text);
    }
  }
  std::printf("check: formatter/values8: %s\n", good ? "every text as expected" : "FAILED");
  return good;
}

// One iteration converts the whole set. bm_strtold walks the same set, so the ratio of their times
// per iteration is also the ratio per token.
void bm_reader(benchmark::State& state, const TokenSet* set) {
  load_float_environment();
  for (auto _ : state) {
    for (const std::string& token : set->tokens) {
      figures::ConvertedToken result = read_token(token);
      // Without this use of the result the compiler could drop the conversion as dead code.
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set->tokens.size()));
}

void bm_strtold(benchmark::State& state, const TokenSet* set) {
  load_float_environment();
  for (auto _ : state) {
    for (const std::string& token : set->tokens) {
      long double result = std::strtold(token.c_str(), nullptr);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set->tokens.size()));
}

void bm_formatter(benchmark::State& state) {
  load_float_environment();
  char text[kFigureTextRoom];
  for (auto _ : state) {
    for (const double value : values8()) {
      std::int32_t length = figures::format_figure(value, 0, 2, text);
      benchmark::DoNotOptimize(length);
      // Passing the buffer as well as the length makes the written characters count as used.
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values8().size()));
}

void bm_snprintf(benchmark::State& state) {
  load_float_environment();
  char text[kFigureTextRoom];
  for (auto _ : state) {
    for (const double value : values8()) {
      int length = std::snprintf(text, sizeof text, "%.2Lf", static_cast<long double>(value));
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values8().size()));
}

void bm_to_chars(benchmark::State& state) {
  load_float_environment();
  char text[kFigureTextRoom];
  for (auto _ : state) {
    for (const double value : values8()) {
      std::to_chars_result result =
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values8().size()));
}

// The names must match those in kPairs letter for letter, since print_ratios silently leaves out a
// pair when it lacks times for either name.
void register_benchmarks() {
  for (const TokenSet& set : token_sets()) {
    benchmark::RegisterBenchmark((std::string("reader/") + set.name).c_str(), bm_reader, &set);
    benchmark::RegisterBenchmark((std::string("strtold/") + set.name).c_str(), bm_strtold, &set);
  }
  benchmark::RegisterBenchmark("formatter/values8", bm_formatter);
  benchmark::RegisterBenchmark("snprintf/values8", bm_snprintf);
  benchmark::RegisterBenchmark("to_chars/values8", bm_to_chars);
}

// The software unit's targets are those of a portable build: no slower than the C library.
const std::vector<RatioPair> kPairs = {
    {"reader/ordinary", "strtold/ordinary", arithmetic::kSoftFloat ? 1.0 : 0.5},
    {"reader/huge_exponent", "strtold/huge_exponent", arithmetic::kSoftFloat ? 0 : 0.05},
    {"reader/digits30", "strtold/digits30", arithmetic::kSoftFloat ? 0 : 1.25},
    {"formatter/values8", "snprintf/values8", arithmetic::kSoftFloat ? 1.0 : 0.4},
    {"formatter/values8", "to_chars/values8", 0},
};

}  // namespace
}  // namespace mixcalc::bench

int main(int argc, char** argv) {
  using namespace mixcalc::bench;
  // Initialize takes the library's own flags out of argv, so whatever is left can be reported as
  // unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  load_float_environment();
  std::printf("arithmetic unit: %s\n", mixcalc::arithmetic::kSoftFloat ? "software" : "x87");
  // Both checks run before either result is tested, so a reader failure does not hide the
  // formatter's lines.
  const bool reader_good = check_reader();
  const bool formatter_good = check_formatter();
  if (!reader_good || !formatter_good) return 1;
  register_benchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(kPairs);
  benchmark::Shutdown();
  return 0;
}
