/*
 * Checks what a run wrote against expected bytes, and puts both texts in the failure message in
 * readable form. is_report writes the whole expected report with the mask already in its address
 * field, masks the same field of the actual report, and leaves the verdict to same_bytes. A report
 * whose address does not fit is passed on unmasked, so the comparison fails and shows the address
 * as it was written.
 */
#include "tests/support/report_text.h"

namespace mixcalc::testing {
namespace {

// The digits of a report's address field, and of the escapes in messages.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// One mask serves every address width, so the expected text is the same whatever address_digits
// is.
constexpr char kMaskedAddress[] = "XXXXXXXX";
constexpr std::size_t kLeastAddressDigits = 8;

// `report` with the hex digits between the first line's last " at " and its closing "." put as
// kMaskedAddress, when there are as many as asked for; otherwise unchanged.
std::string masked(std::string_view report, std::size_t address_digits) {
  const std::size_t line_end = report.find(".\r\n");
  const std::size_t at = report.substr(0, line_end).rfind(" at ");
  if (line_end == std::string_view::npos || at == std::string_view::npos) {
    return std::string(report);
  }
  const std::size_t start = at + 4;
  // In "... at 0040A1B2.\r\n" this is the eight digits between " at " and the full stop. An empty
  // address passes the digit check below but fails on width.
  const std::string_view address = report.substr(start, line_end - start);
  const bool all_hex = address.find_first_not_of(kHexDigits) == std::string_view::npos;
  const bool width_fits = address_digits == kAnyAddressWidth ? address.size() >= kLeastAddressDigits
                                                             : address.size() == address_digits;
  if (!all_hex || !width_fits) return std::string(report);
  // Everything from the full stop on is kept, so the message line and any stray bytes after it are
  // still compared.
  return std::string(report.substr(0, start)) + kMaskedAddress +
         std::string(report.substr(line_end));
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string text = "\"";
  // Unsigned, so that a byte from 0x80 up gives a valid index into kHexDigits: 0xE9 is shown as
  // \xE9.
  for (unsigned char byte : bytes) {
    switch (byte) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          text += static_cast<char>(byte);
        } else {
          text += "\\x";
          text += kHexDigits[byte >> 4];
          text += kHexDigits[byte & 0xF];
        }
    }
  }
  // The count is of the raw bytes, not of their escapes: CR LF alone counts as 2.
  return text + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // Where one text is the start of the other, this ends at the shorter length: "ab" against "abc"
  // differ from offset 2.
  std::size_t same = 0;
  while (same < actual.size() && same < expected.size() && actual[same] == expected[same]) ++same;
  return ::testing::AssertionFailure() << "the bytes differ from offset " << same << "\n  got      "
                                       << escaped(actual) << "\n  expected " << escaped(expected);
}

::testing::AssertionResult is_report(std::string_view error, std::string_view error_class,
                                     std::string_view message_line, std::string_view module,
                                     std::size_t address_digits) {
  const std::string expected = "Exception " + std::string(error_class) + " in module " +
                               std::string(module) + " at " + kMaskedAddress + ".\r\n" +
                               std::string(message_line) + "\r\n\r\n";
  ::testing::AssertionResult same = same_bytes(masked(error, address_digits), expected);
  if (!same) {
    same << "\n  (" << kMaskedAddress << " stands for "
         << (address_digits == kAnyAddressWidth ? std::string("eight or more")
                                                : std::to_string(address_digits))
         << " upper-case hex digits)";
  }
  return same;
}

}  // namespace mixcalc::testing
