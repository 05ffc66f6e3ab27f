/*
 * Builds the texts shown when a fault ends the run. A path is first shortened to a file name fit
 * for display; the report then sets a module name, class, address and message into the catalogue's
 * format. The runtime error line needs neither catalogue nor formatter, as it overwrites fixed
 * columns of a template. The results go to the caller's buffers.
 */
#include "errors/report.h"

#include <cstring>

#include "errors/message_catalogue.h"
#include "errors/message_format.h"

namespace mixcalc::errors {

void extract_module_name(const char* path, char* name, std::size_t capacity, const char* separators,
                         bool (*is_lead_byte)(std::uint8_t), bool utf8) {
  const char* start = path;
  for (const char* p = path; *p != '\0'; ++p) {
    // Tested before the separators, because a second byte can have the value of a backslash. A
    // lead byte that ends the path is not paired, or the scan would step over the NUL.
    if (is_lead_byte != nullptr && is_lead_byte(static_cast<std::uint8_t>(*p)) && p[1] != '\0') {
      ++p;  // the second byte belongs to the character, whatever its value
      continue;
    }
    if (std::strchr(separators, *p) != nullptr) start = p + 1;
  }
  format_message(name, capacity, "%s", {start});
  // A control byte would break the report's lines; only a POSIX file name can hold one. A C1
  // control's two bytes give one "?", as one character.
  char* kept = name;
  // Rewriting in place works because each step writes one byte for the one or two it reads, so
  // writing never overtakes reading.
  for (const char* p = name; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    const auto next = static_cast<unsigned char>(p[1]);
    if (utf8 && byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      *kept++ = '?';
      ++p;
    } else {
      *kept++ = byte < 0x20 || byte == 0x7F ? '?' : *p;
    }
  }
  *kept = '\0';
}

std::size_t build_report(char* out, const char* class_name, const char* module_name,
                         std::uintptr_t address_field, const char* message) {
  const std::size_t message_length = std::strlen(message);
  // "Disk full" gains a full stop; an empty message leaves the second line as CR LF alone.
  const bool needs_end_mark = message_length != 0 && message[message_length - 1] != '.';
  return format_message(
      out, kMaxReportLength + 1, load_message(kMsgReportFormat),
      {class_name, module_name, address_field, message, needs_end_mark ? "." : ""});
}

std::size_t build_runtime_error_line(char* out, int number, std::uintptr_t address) {
  static constexpr char kTemplate[] = "Runtime error     at 00000000";
  std::memcpy(out, kTemplate, sizeof kTemplate);
  // Columns 14 to 16 are filled from the right: 216 places 6, then 1, then 2.
  for (int i = 16; i >= 14; --i) {
    out[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  for (int i = 28; i >= 21; --i) {
    out[i] = kHexDigits[address & 0xF];
    address >>= 4;
  }
  return sizeof kTemplate - 1;
}

}  // namespace mixcalc::errors
