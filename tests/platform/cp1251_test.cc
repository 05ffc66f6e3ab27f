/*
 * Holds cp1251_to_utf8 to the C library's iconv, a source outside the program. Two helpers turn
 * one byte into a UTF-8 string, one through each converter, and the first test compares their
 * results over all 256 values, with 0x98 handled apart. The second converts a seven-byte word in
 * one call.
 */
#include "platform/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

namespace mixcalc::platform {
namespace {

// glibc's own converter is the outside reference for the table.
std::string convert_with_iconv(std::uint8_t byte) {
  // Not checked here: the caller must know that this pair opens, which the test finds out first.
  iconv_t converter = iconv_open("UTF-8", "CP1251");
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* in_pointer = in;
  char* out_pointer = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const std::size_t result = iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return "undefined";
  // out_left counts the unused bytes: 0xC2 becomes two bytes, leaving 6 of 8, so the string has
  // length 2.
  return std::string(out, sizeof out - out_left);
}

std::string convert_with_table(std::uint8_t byte) {
  // Three bytes hold the longest result, U+FFFD.
  std::uint8_t out[3];
  const std::size_t length = cp1251_to_utf8(&byte, 1, out);
  return std::string(reinterpret_cast<const char*>(out), length);
}

TEST(Cp1251Test, EveryByteAsTheSystemConverterHasIt) {
#if MIXCALC_TEST_WASI
  GTEST_SKIP() << "wasi-libc's converter traps (unreachable) on this conversion";
#endif
  const iconv_t converter = iconv_open("UTF-8", "CP1251");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "the C library has no CP1251 converter here (its gconv modules are missing)";
  }
  iconv_close(converter);
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // CP1251 leaves 0x98 unassigned: iconv refuses it, while the table substitutes a character.
    if (byte == 0x98) {
      EXPECT_EQ(convert_with_iconv(0x98), "undefined");
      EXPECT_EQ(convert_with_table(0x98), "\xEF\xBF\xBD");  // U+FFFD
      continue;
    }
    EXPECT_EQ(convert_with_table(static_cast<std::uint8_t>(byte)),
              convert_with_iconv(static_cast<std::uint8_t>(byte)));
  }
}

TEST(Cp1251Test, ThePromptReadsInCyrillic) {
  const std::uint8_t prompt[] = {0xC2, 0xE2, 0xE5, 0xE4, 0xE8, 0xF2, 0xE5};
  std::uint8_t out[sizeof prompt * 3];
  const std::size_t length = cp1251_to_utf8(prompt, sizeof prompt, out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), length), "Введите");
}

}  // namespace
}  // namespace mixcalc::platform
