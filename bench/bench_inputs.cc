#include "bench/bench_inputs.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace mixcalc::bench {
namespace {

// Fixed, so that every run and every machine times the same tokens.
constexpr std::uint64_t kSeed = 20240601;
// Groups per set: enough tokens that the branch predictor cannot learn the digits.
constexpr int kGroups = 128;

class DigitSource {
 public:
  explicit DigitSource(std::uint64_t seed) : engine_(seed) {}
  char digit() { return static_cast<char>('0' + any_(engine_)); }
  char lead_digit() { return static_cast<char>('1' + lead_(engine_)); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  std::string digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += digit();
    return text;
  }
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
  std::uniform_int_distribution<int> any_{0, 9};
  std::uniform_int_distribution<int> lead_{0, 8};
};

std::string integer_of(DigitSource& source, int digits) {
  return source.lead_digit() + source.digits(digits - 1);
}

}  // namespace

std::vector<std::string> make_ordinary_tokens(bool huge_exponent) {
  DigitSource source(kSeed);
  std::vector<std::string> tokens;
  for (int group = 0; group < kGroups; ++group) {
    tokens.push_back(integer_of(source, 2));
    tokens.push_back(integer_of(source, 2) + "." + source.digits(6));
    tokens.push_back(integer_of(source, 30));
    tokens.push_back("0." + source.digits(29));
    // Exponents up to 307 keep d.d * 10^e below the double range, far from a trap.
    tokens.push_back(std::string{source.lead_digit(), '.', source.digit(), 'e'} +
                     std::to_string(source.between(280, 307)));
    tokens.push_back(std::string{source.lead_digit()});
    tokens.push_back(integer_of(source, 2));
    if (huge_exponent) tokens.push_back("1e-4000");
  }
  return tokens;
}

std::vector<std::string> make_digits30_tokens() {
  DigitSource source(kSeed + 1);
  std::vector<std::string> tokens;
  tokens.reserve(kGroups * 7);
  for (int i = 0; i < kGroups * 7; ++i) tokens.push_back(integer_of(source, 30));
  return tokens;
}

const ExpectedText kValues8Texts[8] = {
    {5, "5.00"},
    {50, "50.00"},
    {63.699268, "63.70"},
    {2.675, "2.67"},     // the double lies below 2.675
    {99.995, "100.00"},  // the digit string is 99.995 before the places are cut
    {0.125, "0.13"},     // half up, where the C library rounds half to even
    {1234.5678, "1234.57"},
    {1e20, "100000000000000000000.00"},
};

std::vector<double> make_values8() {
  DigitSource source(kSeed + 2);
  std::vector<double> values;
  for (int group = 0; group < kGroups; ++group) {
    for (const ExpectedText& expected : kValues8Texts) values.push_back(expected.value);
  }
  std::shuffle(values.begin(), values.end(), source.engine());
  return values;
}

}  // namespace mixcalc::bench
