#include "figures/pow10_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/x87_test_support.h"

namespace mixcalc::figures {
namespace {

using testing::hex;
using testing::to_long_double;

// glibc's strtold rounds correctly to nearest, so it names the nearest extended value of each
// power independently of the generator that wrote the tables.
long double nearest_power_of_ten(int n) {
  const std::string text = std::string("1e").append(std::to_string(n));
  return std::strtold(text.c_str(), nullptr);
}

void expect_table(const ExtendedBits* table, int first, int last, int step) {
  for (int k = first; k <= last; ++k) {
    const int n = k * step;
    SCOPED_TRACE(std::string("10^").append(std::to_string(n)));
    EXPECT_EQ(hex(to_long_double(table[k])), hex(nearest_power_of_ten(n)));
  }
}

TEST(Pow10TablesTest, EveryEntryIsTheNearestExtendedValue) {
  expect_table(kPow10TableA, 0, kPow10TableASize - 1, 1);
  expect_table(kPow10TableB, 1, kPow10TableBSize - 1, 32);
  expect_table(kPow10TableC, 1, kPow10TableCSize - 1, 512);
}

TEST(Pow10TablesTest, EntriesUpToTenTo27AreExact) {
  // 10^k = 5^k * 2^k and 5^27 < 2^63: the significand holds 5^k shifted, with nothing cut off.
  unsigned long long five_power = 1;
  for (int k = 0; k <= 27; ++k) {
    SCOPED_TRACE(std::string("10^").append(std::to_string(k)));
    const ExtendedBits bits = kPow10TableA[k];
    const int shift = __builtin_clzll(five_power);
    EXPECT_EQ(bits.significand, five_power << shift);
    EXPECT_EQ(bits.sign_exponent, 16383 + 63 - shift + k);
    five_power *= 5;
  }
}

}  // namespace
}  // namespace mixcalc::figures
