// Reduction and digit strings at their boundaries, on either arithmetic unit: the headers' worked
// examples, a carry into a new digit, the lead digit, and 18 places. Expected values come from
// exact rational arithmetic with each documented step rounded to nearest.
#include "figures/digit_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "arithmetic/extended.h"
#include "tests/support/float_test_support.h"

namespace mixcalc::figures {
namespace {

using arithmetic::Extended;
using arithmetic::ExtendedBits;
using testing::float_fault_of;
using testing::hex;

// Expects y to be split into m times ten to the power of k: 1234.5 gives 3 and 1.2345. With
// keep_below_ten a y under ten comes back unchanged with k at 0.
struct ReduceCase {
  const char* name;
  ExtendedBits y;
  bool keep_below_ten;
  std::int32_t k;
  ExtendedBits m;
};

// The expected k agrees with the binary exponent times log10 of 2, rounded down. For 12 the
// exponent is 3 and 0.903 gives 0, so m stays 12; for 16 it is 4 and 1.204 gives 1, so m is 1.6.
// An m of ten or more is therefore a valid result, which the digit strings below have to take.
const ReduceCase kReduceCases[] = {
    {"Of1234Point5Gives3And1Point2345",
     {0x9A50000000000000, 0x4009},
     false,
     3,
     {0x9E04189374BC6A7F, 0x3FFF}},
    {"BelowTenKeptAsItIs", {0x9800000000000000, 0x4002}, true, 0, {0x9800000000000000, 0x4002}},
    {"BelowOneKeptAsItIs", {0x8000000000000000, 0x3FFE}, true, 0, {0x8000000000000000, 0x3FFE}},
    {"BelowOneScaledUp", {0x8000000000000000, 0x3FFE}, false, -1, {0xA000000000000000, 0x4001}},
    {"Of12TheEstimateIs0SoMStaysAboveTen",
     {0xC000000000000000, 0x4002},
     false,
     0,
     {0xC000000000000000, 0x4002}},
    {"Of16TheFirstBinaryExponentWithAnEstimateOf1",
     {0x8000000000000000, 0x4003},
     false,
     1,
     {0xCCCCCCCCCCCCCCCD, 0x3FFF}},
    {"TenToMinus5ReachesExactlyTen",
     {0xA7C5AC471B478423, 0x3FEE},
     false,
     -6,
     {0xA000000000000000, 0x4002}},
    {"TenTo4000OverSeveralRounds",
     {0xD1BA8323FE558C61, 0x73E6},
     false,
     3999,
     {0xA000000000000000, 0x4002}},
    {"Zero", {0, 0}, false, 0, {0, 0}},
};

class ReduceMagnitudeTest : public ::testing::TestWithParam<ReduceCase> {};

// Both parts are checked, since a k that is off by one can hide behind an m that is off by a
// factor of ten.
TEST_P(ReduceMagnitudeTest, Boundaries) {
  const ReduceCase& c = GetParam();
  const std::uint32_t fault = float_fault_of([&c] {
    const ReducedMagnitude reduced = reduce_magnitude(Extended::from_bits(c.y), c.keep_below_ten);
    EXPECT_EQ(reduced.k, c.k);
    EXPECT_EQ(hex(reduced.m), hex(c.m));
  });
  EXPECT_EQ(fault, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReduceMagnitudeTest, ::testing::ValuesIn(kReduceCases),
                         [](const ::testing::TestParamInfo<ReduceCase>& info) {
                           return std::string(info.param.name);
                         });

// The places count all digits of the string, the units digit included, so 1.25 to two places is
// "13", meaning 1.3. The lead is the tens digit in front of them: 0 below ten, and 1 when m is ten
// or more or rounds up to it, as 9.96 to two places gives 1 and "00".
struct DigitCase {
  const char* name;
  ExtendedBits m;
  std::int32_t places;
  int lead;
  const char* digits;
};

constexpr ExtendedBits kEighth{0x8000000000000000, 0x3FFC};
constexpr ExtendedBits kOnePoint25{0xA000000000000000, 0x3FFF};
// 9.96 has no exact binary form; these are the nearest bits. To one place it rounds to 10, to two
// places to 10.0.
constexpr ExtendedBits kNinePoint96{0x9F5C28F5C28F5C29, 0x4002};
constexpr ExtendedBits kJustBelowTen{0x9FFFFFFFFFFFFFF4, 0x4002};  // 9.99999999999999999

// Only 18 places carry digits of the value, and later ones are filled with zeros. The nines show
// where the carry starts: 9.99999999999999999 has exactly 18 digits, so 18 places keep them and 17
// places round up to ten.
const DigitCase kDigitCases[] = {
    {"EighthTo3Places", kEighth, 3, 0, "013"},
    {"EighthTo18PlacesAllThereIs", kEighth, 18, 0, "012500000000000000"},
    {"PlacesPastThe18thAreZeros", kEighth, 20, 0, "01250000000000000000"},
    {"HalfUpAtTheLastPlace", kOnePoint25, 2, 0, "13"},
    {"BelowHalfAtTheLastPlace", kOnePoint25, 1, 0, "1"},
    {"ACarryIntoANewDigit", kNinePoint96, 1, 1, "0"},
    {"ACarryThroughEveryPlace", kNinePoint96, 2, 1, "00"},
    {"MOfTenOrMoreLeadsWith1", {0xC000000000000000, 0x4002}, 2, 1, "20"},
    {"TheLargestMTheCarryStopsAfterALead1", {0xFFD70A3D70A3D70A, 0x4002}, 1, 1, "6"},
    {"SixteenMinus2ToMinus60RoundsTo1Point6TimesTenTo18",
     {0xFFFFFFFFFFFFFFFF, 0x4002},
     18,
     1,
     "600000000000000000"},
    {"EighteenPlacesTheIntegerRoundedToEven",
     {0x9E06521462CFDB8D, 0x3FFF},
     18,
     0,
     "123456789012345679"},
    {"JustBelowTenAt18Places", kJustBelowTen, 18, 0, "999999999999999999"},
    {"JustBelowTenAt17PlacesCarries", kJustBelowTen, 17, 1, "00000000000000000"},
};

class DigitStringTest : public ::testing::TestWithParam<DigitCase> {};

TEST_P(DigitStringTest, Boundaries) {
  const DigitCase& c = GetParam();
  const std::uint32_t fault = float_fault_of([&c] {
    // Sized for the most places, whatever the row asks for.
    char digits[kMaxPlaces] = {};
    const int lead = make_digit_string(Extended::from_bits(c.m), c.places, digits);
    EXPECT_EQ(lead, c.lead);
    // The string is built from a pointer and a length, so the comparison covers exactly the places
    // asked for and needs no terminator.
    EXPECT_EQ(std::string(digits, static_cast<std::size_t>(c.places)), c.digits);
  });
  EXPECT_EQ(fault, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, DigitStringTest, ::testing::ValuesIn(kDigitCases),
                         [](const ::testing::TestParamInfo<DigitCase>& info) {
                           return std::string(info.param.name);
                         });

// The most places a formatter asks for, written in full and not one byte further.
TEST(DigitStringEdgeTest, TheMostPlacesFillTheStringExactly) {
  constexpr char kUntouched = '#';
  // Both members are made of char, so no padding comes between them and a write one byte too far
  // lands in after.
  struct {
    char digits[kMaxPlaces];
    char after;
  } buffer;
  // The filler is no digit, so a place left unwritten cannot pass for one of the expected zeros.
  std::fill(std::begin(buffer.digits), std::end(buffer.digits), kUntouched);
  buffer.after = kUntouched;
  // No valid lead, so a call that ends before it returns one is noticed.
  int lead = -1;
  // The value is about 13.29227995784915725: the 1 is the lead, the next 18 digits fill the first
  // places, and the rest must be zeros.
  const Extended m = Extended::from_bits({0xD4AD2DBFC3D070E2, 0x4002});  // (2^120 - 2^67) / 10^35
  const std::uint32_t fault =
      float_fault_of([&] { lead = make_digit_string(m, kMaxPlaces, buffer.digits); });
  EXPECT_EQ(fault, 0u);
  EXPECT_EQ(lead, 1);
  EXPECT_EQ(std::string(buffer.digits, kMaxPlaces),
            "329227995784915725" + std::string(kMaxPlaces - 18, '0'));
  EXPECT_EQ(buffer.after, kUntouched);
}

}  // namespace
}  // namespace mixcalc::figures
