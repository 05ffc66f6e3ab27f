// Code page 1251 (Cyrillic) as Unicode, for presenting the program's texts on a UTF-8 terminal.
#ifndef MIXCALC_PLATFORM_CP1251_H_
#define MIXCALC_PLATFORM_CP1251_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::platform {

// The code point of a code-page 1251 byte; U+FFFD for 0x98, the one byte the code page leaves
// undefined.
char32_t cp1251_to_unicode(std::uint8_t byte);

// Writes the UTF-8 form of `size` code-page 1251 bytes to `out`, which needs room for 3 bytes
// each, and returns the length written. Example: 0xCF 0xF0 0xE8 ("При") gives D0 9F D1 80 D0 B8.
std::size_t cp1251_to_utf8(const std::uint8_t* bytes, std::size_t size, std::uint8_t* out);

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_CP1251_H_
