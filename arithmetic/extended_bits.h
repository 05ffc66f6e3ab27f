// The bit layout of an x87 extended value: the 64-bit significand with its explicit integer bit,
// then the sign bit and the 15-bit biased exponent. Both arithmetic units hold this layout, so
// constant tables are written once as bits.
#ifndef MIXCALC_ARITHMETIC_EXTENDED_BITS_H_
#define MIXCALC_ARITHMETIC_EXTENDED_BITS_H_

#include <cstdint>

namespace mixcalc::arithmetic {

// Aligned as a long double is, so that the x87 unit loads an entry in place.
struct alignas(16) ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;

  friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

inline constexpr std::int32_t kExtendedExponentBias = 16383;
inline constexpr std::uint16_t kExtendedSignBit = 0x8000;
inline constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;
inline constexpr std::uint64_t kExtendedIntegerBit = std::uint64_t{1} << 63;

}  // namespace mixcalc::arithmetic

#endif  // MIXCALC_ARITHMETIC_EXTENDED_BITS_H_
