#include "figures/figure_reader.h"

#include <cassert>

#include "figures/decimal_scaling.h"

namespace mixcalc::figures {
namespace {

using arithmetic::Extended;

constexpr Extended kTen = Extended::from_uint64(10);

// While the digits read so far, as an integer M, keep 10M + 9 below 2^64, both extended steps of
// a digit are exact, so gathering M in an integer gives the very value that the digit-by-digit
// extended steps give (at least 19 digits, more after leading zeros); later digits are extended
// steps.
constexpr std::uint64_t kMaxGathered = (~std::uint64_t{0} - 9) / 10;
// What the gathered integer becomes once the digits go on in extended steps; gathering never
// reaches it.
constexpr std::uint64_t kGatheringEnded = ~std::uint64_t{0};
static_assert(kMaxGathered * 10 + 9 < kGatheringEnded);

// Any exponent beyond this decides the scale's side alone: 64 digits cannot pull it back in range.
constexpr std::int32_t kExponentCap = 1'000'000;

bool is_digit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

class Mantissa {
 public:
  void add_digit(std::uint8_t digit) {
    if (exact_ <= kMaxGathered) {
      exact_ = exact_ * 10 + digit;
      return;
    }
    if (exact_ != kGatheringEnded) {
      value_ = Extended::from_uint64(exact_);
      exact_ = kGatheringEnded;
    }
    value_ = multiply_then_add(value_, kTen, Extended::from_uint64(digit));
  }

  Extended value() const {
    return exact_ == kGatheringEnded ? value_ : Extended::from_uint64(exact_);
  }

 private:
  std::uint64_t exact_ = 0;
  Extended value_;
};

}  // namespace

ConvertedToken convert_token(const std::uint8_t* token, std::int32_t length) {
  assert(length >= 1 && length <= kMaxTokenLength);
  const std::uint8_t* p = token;
  const std::uint8_t* const end = token + length;
  Mantissa mantissa;
  const auto fail = [&mantissa] { return ConvertedToken{mantissa.value(), false}; };

  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') {
    ++p;
    if (p == end) return fail();
  }
  for (; p != end && is_digit(*p); ++p) mantissa.add_digit(*p - '0');
  std::int32_t fraction_digits = 0;
  if (p != end && *p == '.') {
    for (++p; p != end && is_digit(*p); ++p) {
      mantissa.add_digit(*p - '0');
      ++fraction_digits;
    }
  }
  std::int32_t exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    const bool negative_exponent = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !is_digit(*p)) return fail();
    for (; p != end && is_digit(*p); ++p) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (*p - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (p != end) return fail();

  const Extended m = mantissa.value();
  const std::int32_t scale = exponent - fraction_digits;
  Extended result;
  if (scale >= kScaleLimit) {
    // Zero digits stay zero at any scale: nothing is there to make infinite.
    result = m == Extended() ? Extended() : Extended::infinity();
  } else if (scale <= -kScaleLimit) {
    result = Extended();
  } else if (scale == 0) {
    result = m;
  } else {
    result = scale_by_power_of_ten(m, scale);
  }
  return ConvertedToken{negative ? -result : result, true};
}

}  // namespace mixcalc::figures
