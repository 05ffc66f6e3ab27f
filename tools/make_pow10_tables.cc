// Prints the powers-of-ten tables of figures/pow10_tables.cc as that file holds them, ready to
// paste: each entry is the x87 extended value nearest to the exact power (ties to even), computed
// from the exact integer 5^n, since 10^n = 5^n * 2^n and only 5^n needs rounding to a 64-bit
// significand. Built as the CMake target make_pow10_tables; CTest checks that the file still holds
// this output.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Little-endian base-2^32 digits of a non-negative integer.
using BigInt = std::vector<std::uint32_t>;

void multiply_small(BigInt& x, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : x) {
    const std::uint64_t product = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) x.push_back(static_cast<std::uint32_t>(carry));
}

int bit_length(const BigInt& x) {
  int top = 31;
  while (top > 0 && ((x.back() >> top) & 1) == 0) --top;
  return static_cast<int>(x.size() - 1) * 32 + top + 1;
}

bool bit_at(const BigInt& x, int index) {
  if (index < 0) return false;
  return (x[index / 32] >> (index % 32)) & 1;
}

bool any_bit_below(const BigInt& x, int index) {
  for (int i = 0; i < index; ++i) {
    if (bit_at(x, i)) return true;
  }
  return false;
}

void print_power(int n) {
  BigInt five_power{1};
  for (int i = 0; i < n; ++i) multiply_small(five_power, 5);
  int bits = bit_length(five_power);
  const int shift = bits - 64;
  std::uint64_t significand = 0;
  for (int i = 0; i < 64; ++i) {
    significand = (significand << 1) | (bit_at(five_power, shift + 63 - i) ? 1 : 0);
  }
  if (shift > 0) {
    const bool half = bit_at(five_power, shift - 1);
    const bool rest = any_bit_below(five_power, shift - 1);
    if (half && (rest || (significand & 1) != 0)) {
      ++significand;
      if (significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++bits;
      }
    }
  }
  const int exponent = bits - 1 + n;
  std::printf("    {0x%016llX, 0x%04X},  // 10^%d\n", static_cast<unsigned long long>(significand),
              16383 + exponent, n);
}

// One table: its definition line, an unused entry 0 where the table has one, and 10^(step * k).
void print_table(const char* name, const char* size, int first, int last, int step) {
  std::printf("const ExtendedBits %s[%s] = {\n", name, size);
  if (first == 1) std::printf("    {0, 0},                        // unused\n");
  for (int k = first; k <= last; ++k) print_power(step * k);
  std::printf("};\n");
}

}  // namespace

int main() {
  print_table("kPow10TableA", "kPow10TableASize", 0, 31, 1);
  std::printf("\n");
  print_table("kPow10TableB", "kPow10TableBSize", 1, 15, 32);
  std::printf("\n");
  print_table("kPow10TableC", "kPow10TableCSize", 1, 9, 512);
}
