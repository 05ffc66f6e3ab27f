// Powers of ten in the x87 extended format, shared by the figure reader and the figure formatter.
#ifndef MIXCALC_CONSOLE_POW10_TABLES_H_
#define MIXCALC_CONSOLE_POW10_TABLES_H_

#include <cstdint>
#include <cstring>

namespace mixcalc::console {

// The bit layout of an x87 extended value in memory: the 64-bit significand with its explicit
// integer bit, then the sign bit and the 15-bit biased exponent.
struct alignas(16) ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};
static_assert(sizeof(long double) >= 10, "the extended format takes 10 bytes of a long double");

inline long double to_long_double(const ExtendedBits& bits) {
  long double value;
  std::memcpy(&value, &bits, 10);
  return value;
}

inline ExtendedBits to_bits(long double value) {
  ExtendedBits bits{};
  std::memcpy(&bits, &value, 10);
  return bits;
}

inline constexpr int kPow10TableASize = 32;  // 10^k, k = 0 .. 31
inline constexpr int kPow10TableBSize = 16;  // 10^(32k), k = 1 .. 15; entry 0 unused
inline constexpr int kPow10TableCSize = 10;  // 10^(512k), k = 1 .. 9; entry 0 unused

extern const ExtendedBits kPow10TableA[kPow10TableASize];
extern const ExtendedBits kPow10TableB[kPow10TableBSize];
extern const ExtendedBits kPow10TableC[kPow10TableCSize];

}  // namespace mixcalc::console

#endif  // MIXCALC_CONSOLE_POW10_TABLES_H_
