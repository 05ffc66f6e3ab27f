// The software arithmetic unit against the x87 unit on the same operands: every operation's
// result bits and exception flags must agree, with every exception masked (so that the flags of
// the traps the program leaves unmasked are compared as well as the rest).
//
// Input: two extended operands and a double (10 + 10 + 8 bytes, little-endian, from the front),
// then (taken from the end) how each operand is shaped: as it comes, made canonical, moved to an
// edge of the exponent range, or (the second) made a near neighbour of the first.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/extended_bits.h"
#include "platform/soft_float.h"
#include "tests/support/x87_reference.h"

namespace {

using mixcalc::platform::ExtendedBits;
namespace soft = mixcalc::platform::soft;
namespace x87 = mixcalc::testing::x87_reference;

constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint16_t kBias = 0x3FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Biased exponents where results change kind: the denormal and normal ends of the extended range,
// 1 (ties between 1 and 2), and the double range's overflow, normal and subnormal ends.
constexpr std::uint16_t kEdgeExponents[] = {
    0,
    1,
    2,
    64,
    0x7FFD,
    0x7FFE,
    kBias,
    kBias + 1023,
    kBias + 1024,
    kBias - 1022,
    kBias - 1023,
    kBias - 1074,
    kBias - 1075,
    kBias - 16382 / 2,
    kBias + 16383 / 2,
};

ExtendedBits canonical(ExtendedBits a) {
  if ((a.sign_exponent & kExponentMask) == 0) {
    a.significand &= ~kIntegerBit;
  } else {
    a.significand |= kIntegerBit;
  }
  return a;
}

ExtendedBits shape(ExtendedBits a, const ExtendedBits& first, std::uint8_t how) {
  switch (how % 4) {
    case 0:
      return a;
    case 1:
      return canonical(a);
    case 2: {
      const std::uint16_t edge = kEdgeExponents[(how / 4) % std::size(kEdgeExponents)];
      const int delta = static_cast<int>(how / 64) - 2;  // -2 .. 1
      const int exponent = std::clamp(edge + delta, 0, static_cast<int>(kExponentMask));
      a.sign_exponent = static_cast<std::uint16_t>((a.sign_exponent & 0x8000) | exponent);
      return canonical(a);
    }
    default: {
      // Close to the first operand: sums cancel, quotients come near 1, products near its square.
      const int delta = static_cast<int>(how / 4 % 8) - 4;
      const int exponent = std::clamp((first.sign_exponent & kExponentMask) + delta, 0,
                                      static_cast<int>(kExponentMask));
      ExtendedBits near = first;
      near.sign_exponent = static_cast<std::uint16_t>((a.sign_exponent & 0x8000) | exponent);
      near.significand ^= a.significand >> (a.significand & 63);
      return canonical(near);
    }
  }
}

ExtendedBits take_operand(FuzzedDataProvider& provider) {
  ExtendedBits a{};
  const std::vector<std::uint8_t> bytes = provider.ConsumeBytes<std::uint8_t>(10);
  std::uint8_t raw[10] = {};
  if (!bytes.empty()) std::memcpy(raw, bytes.data(), bytes.size());
  std::memcpy(&a.significand, raw, 8);
  std::memcpy(&a.sign_exponent, raw + 8, 2);
  return a;
}

void print(const char* name, const ExtendedBits& a) {
  std::fprintf(stderr, "  %s = 0x%04X:%016llX\n", name, a.sign_exponent,
               static_cast<unsigned long long>(a.significand));
}

[[noreturn]] void fail(const char* operation, const ExtendedBits& a, const ExtendedBits& b,
                       const char* soft_text, const char* x87_text) {
  std::fprintf(stderr, "fuzz_soft_float: %s differs\n", operation);
  print("a", a);
  print("b", b);
  std::fprintf(stderr, "  software: %s\n  x87:      %s\n", soft_text, x87_text);
  std::abort();
}

void compare(const char* operation, const ExtendedBits& a, const ExtendedBits& b,
             const soft::Result& ours, const soft::Result& theirs) {
  if (ours.significand == theirs.significand && ours.sign_exponent == theirs.sign_exponent &&
      ours.flags == theirs.flags) {
    return;
  }
  char soft_text[64];
  char x87_text[64];
  std::snprintf(soft_text, sizeof soft_text, "0x%04X:%016llX flags %02X", ours.sign_exponent,
                static_cast<unsigned long long>(ours.significand), ours.flags);
  std::snprintf(x87_text, sizeof x87_text, "0x%04X:%016llX flags %02X", theirs.sign_exponent,
                static_cast<unsigned long long>(theirs.significand), theirs.flags);
  fail(operation, a, b, soft_text, x87_text);
}

void compare(const char* operation, const ExtendedBits& a, const ExtendedBits& b,
             const soft::DoubleResult& ours, const soft::DoubleResult& theirs) {
  const auto ours_bits = std::bit_cast<std::uint64_t>(ours.value);
  const auto theirs_bits = std::bit_cast<std::uint64_t>(theirs.value);
  if (ours_bits == theirs_bits && ours.flags == theirs.flags) return;
  char soft_text[64];
  char x87_text[64];
  std::snprintf(soft_text, sizeof soft_text, "%016llX flags %02X",
                static_cast<unsigned long long>(ours_bits), ours.flags);
  std::snprintf(x87_text, sizeof x87_text, "%016llX flags %02X",
                static_cast<unsigned long long>(theirs_bits), theirs.flags);
  fail(operation, a, b, soft_text, x87_text);
}

void compare(const char* operation, const ExtendedBits& a, const ExtendedBits& b,
             const soft::Comparison& ours, const soft::Comparison& theirs) {
  if (ours.order == theirs.order && ours.flags == theirs.flags) return;
  char soft_text[64];
  char x87_text[64];
  std::snprintf(soft_text, sizeof soft_text, "order %d flags %02X", static_cast<int>(ours.order),
                ours.flags);
  std::snprintf(x87_text, sizeof x87_text, "order %d flags %02X", static_cast<int>(theirs.order),
                theirs.flags);
  fail(operation, a, b, soft_text, x87_text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const ExtendedBits raw_a = take_operand(provider);
  const ExtendedBits raw_b = take_operand(provider);
  std::uint64_t double_bits = 0;
  const std::vector<std::uint8_t> bytes = provider.ConsumeBytes<std::uint8_t>(8);
  if (!bytes.empty()) std::memcpy(&double_bits, bytes.data(), bytes.size());
  const auto shape_a = provider.ConsumeIntegral<std::uint8_t>();
  const auto shape_b = provider.ConsumeIntegral<std::uint8_t>();
  const ExtendedBits a = shape(raw_a, raw_a, shape_a % 4 == 3 ? 1 : shape_a);
  const ExtendedBits b = shape(raw_b, a, shape_b);
  const double figure = std::bit_cast<double>(double_bits);

  const x87::MaskedUnit unit;
  compare("a + b", a, b, soft::add(a, b), x87::add(a, b));
  compare("a - b", a, b, soft::subtract(a, b), x87::subtract(a, b));
  compare("a * b", a, b, soft::multiply(a, b), x87::multiply(a, b));
  compare("a / b", a, b, soft::divide(a, b), x87::divide(a, b));
  compare("b / a", b, a, soft::divide(b, a), x87::divide(b, a));
  compare("a == b", a, b, soft::compare(a, b, true), x87::compare(a, b, true));
  compare("a < b", a, b, soft::compare(a, b, false), x87::compare(a, b, false));
  compare("round(a)", a, b, soft::round_to_integer(a), x87::round_to_integer(a));
  compare("double(a)", a, b, soft::to_double(a), x87::to_double(a));
  compare("double(b)", b, a, soft::to_double(b), x87::to_double(b));
  const ExtendedBits widened{double_bits, 0};
  const soft::Result figure_in = soft::from_double(figure);
  compare("widen(figure)", widened, b, figure_in, x87::from_double(figure));
  const ExtendedBits c{figure_in.significand, figure_in.sign_exponent};
  compare("a * b + figure", a, b, soft::multiply_then_add(a, b, c),
          x87::multiply_then_add(a, b, c));
  return 0;
}
