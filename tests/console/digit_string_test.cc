// Reduction and digit strings at their boundaries: the headers' worked examples, a carry into a
// new digit, the lead digit, and 18 places. Expected values come from exact rational arithmetic
// with each documented step rounded to nearest.
#include "console/digit_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/float_test_support.h"
#include "tests/support/x87_test_support.h"

namespace mixcalc::console {
namespace {

using testing::from_bits;
using testing::hex;
using testing::MaskedX87;
using testing::to_extended;
using testing::to_long_double;

// In the rows, y equals m * 10^k up to rounding, with m expected as raw extended fields.
struct ReduceCase {
  const char* name;
  long double y;
  bool keep_below_ten;
  std::int32_t k;
  std::uint16_t m_sign_exponent;
  std::uint64_t m_significand;
};

TEST(ReduceMagnitudeTest, Boundaries) {
  // With the flag set, 0.5 stays as it is with k = 0; without it, the same 0.5 becomes 5 with k =
  // -1. A caller may not assume m < 10: 12 stays 12 with k = 0, and 1e-5 ends as 10 with k = -6.
  const ReduceCase cases[] = {
      {"1234.5 gives 3 and 1.2345", 1234.5L, false, 3, 0x3FFF, 0x9E04189374BC6A7F},
      {"below ten kept as it is", 9.5L, true, 0, 0x4002, 0x9800000000000000},
      {"below one kept as it is", 0.5L, true, 0, 0x3FFE, 0x8000000000000000},
      {"below one scaled up", 0.5L, false, -1, 0x4001, 0xA000000000000000},
      {"12: the estimate is 0, so m stays above ten", 12, false, 0, 0x4002, 0xC000000000000000},
      {"16: the first binary exponent with an estimate of 1", 16, false, 1, 0x3FFF,
       0xCCCCCCCCCCCCCCCD},
      {"1e-5 reaches exactly ten", 1e-5L, false, -6, 0x4002, 0xA000000000000000},
      {"1e4000 over several rounds", 1e4000L, false, 3999, 0x4002, 0xA000000000000000},
      {"zero", 0, false, 0, 0x0000, 0x0000000000000000},
  };
  for (const ReduceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, and it must outlive both the reduction and the checks after it.
    MaskedX87 x87;
    const ReducedMagnitude reduced = reduce_magnitude(to_extended(c.y), c.keep_below_ten);
    EXPECT_EQ(reduced.k, c.k);
    EXPECT_EQ(hex(reduced.m), hex(from_bits(c.m_sign_exponent, c.m_significand)));
  }
}

// places counts the units digit too, so 1.25 to 2 places has one decimal. The lead is the tens
// digit, returned apart from the string: 12 to 2 places is lead 1 and "20".
struct DigitCase {
  const char* name;
  long double m;
  std::int32_t places;
  int lead;
  const char* digits;
};

TEST(DigitStringTest, Boundaries) {
  // Two rows traced: 1.25 to 2 places is 12.5 tenths, which goes up to 13; 9.96 to 1 place rounds
  // to 10, so the units digit becomes 0 and the carry appears as lead 1.
  const DigitCase cases[] = {
      {"0.125 to 3 places", 0.125L, 3, 0, "013"},
      {"0.125 to 18 places, all there is", 0.125L, 18, 0, "012500000000000000"},
      {"places past the 18th are zeros", 0.125L, 20, 0, "01250000000000000000"},
      {"half up at the last place", 1.25L, 2, 0, "13"},
      {"below half at the last place", 1.25L, 1, 0, "1"},
      {"a carry into a new digit", 9.96L, 1, 1, "0"},
      {"a carry through every place", 9.96L, 2, 1, "00"},
      {"m of ten or more leads with 1", 12, 2, 1, "20"},
      {"the largest m: the carry stops after a lead 1", 15.99L, 1, 1, "6"},
      {"16 - 2^-60: D rounds to 1.6 * 10^18 itself", 16 - 0x1p-60L, 18, 1, "600000000000000000"},
      {"18 places, the integer rounded to even", 1.234567890123456789L, 18, 0,
       "123456789012345679"},
      {"just below ten at 18 places", 9.99999999999999999L, 18, 0, "999999999999999999"},
      {"just below ten at 17 places carries", 9.99999999999999999L, 17, 1, "00000000000000000"},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MaskedX87 x87;
    char digits[kMaxPlaces] = {};
    const int lead = make_digit_string(to_extended(c.m), c.places, digits);
    EXPECT_EQ(lead, c.lead);
    // The length is given explicitly, so the check does not depend on a terminator after the
    // digits.
    EXPECT_EQ(std::string(digits, static_cast<std::size_t>(c.places)), c.digits);
  }
}

}  // namespace
}  // namespace mixcalc::console
