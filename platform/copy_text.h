// Copying a text into a caller's buffer, as the interface's describe_error, find_module and
// get_program_path hand theirs over. Internal to the platform layer.
#ifndef MIXCALC_PLATFORM_COPY_TEXT_H_
#define MIXCALC_PLATFORM_COPY_TEXT_H_

#include <cstddef>
#include <cstring>

namespace mixcalc::platform {

// Copies `source` to `text`, NUL-terminated and cut to `capacity - 1` bytes; `capacity` is at
// least 1.
inline void copy_text(const char* source, char* text, std::size_t capacity) {
  std::size_t length = std::strlen(source);
  if (length >= capacity) length = capacity - 1;
  std::memcpy(text, source, length);
  text[length] = '\0';
}

}  // namespace mixcalc::platform

#endif  // MIXCALC_PLATFORM_COPY_TEXT_H_
