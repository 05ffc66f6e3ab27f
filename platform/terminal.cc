// The terminal's conversion on Linux and WASI. A terminal there shows UTF-8, while the program
// writes its texts in the Cyrillic code page as a Windows console would show them: standard output
// at a terminal gets them converted, everything else gets the bytes as they are.
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdint>

#include "platform/code_pages.h"
#include "platform/cp1251.h"
#include "platform/descriptors.h"
#include "platform/platform.h"

namespace mixcalc::platform {
namespace {

// Decided once, when standard output is bound: only a terminal presents the code page's
// characters.
int terminal_output = -1;

}  // namespace

void bind_standard_output(Handle handle, DeviceKind kind) {
  const int fd = static_cast<int>(handle);
  terminal_output = kind == DeviceKind::kCharacter && isatty(fd) == 1 ? fd : -1;
}

bool terminal::converts(int fd) {
  return fd == terminal_output && code_pages::output_code_page() == kCyrillicCodePage;
}

std::int32_t terminal::write_converted(int fd, const std::uint8_t* bytes, std::size_t size) {
  constexpr std::size_t kPiece = 128;
  std::uint8_t converted[kPiece * 3];
  for (std::size_t done = 0; done < size; done += kPiece) {
    const std::size_t piece = size - done < kPiece ? size - done : kPiece;
    const std::size_t length = cp1251_to_utf8(bytes + done, piece, converted);
    if (const std::int32_t error = descriptors::write_all(fd, converted, length); error != 0) {
      return error;
    }
  }
  return 0;
}

}  // namespace mixcalc::platform
