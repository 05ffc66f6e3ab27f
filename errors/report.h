// The text of the error report and of the runtime error line. Pure: no I/O.
#ifndef MIXCALC_ERRORS_REPORT_H_
#define MIXCALC_ERRORS_REPORT_H_

#include <cstddef>
#include <cstdint>

namespace mixcalc::errors {

// A module name of up to 260 characters and its NUL.
inline constexpr std::size_t kModuleNameCapacity = 261;

// The report never grows beyond this many characters.
inline constexpr std::size_t kMaxReportLength = 1024;

// The report's module field takes the system's own separators (platform::path_separators); an
// access violation's message names what follows the last "\\", "/" or a drive's ":".
inline constexpr char kPathOrDriveSeparators[] = "\\/:";

// The file name of `path`: what follows its last byte from `separators`, or the whole path when it
// has none; the second byte of a double-byte character (`is_lead_byte`) is never a separator.
// A control byte (below 0x20, and 0x7F) is written as "?", so that a name cannot break the
// report's lines, and with `utf8` so is each C1 control (C2 80 to C2 9F), which some terminals
// act on. Writes at most `capacity - 1` characters and a NUL. Example:
// "C:\\tools\\mixcalc.exe" with separators "\\" gives "mixcalc.exe".
void extract_module_name(const char* path, char* name, std::size_t capacity, const char* separators,
                         bool (*is_lead_byte)(std::uint8_t) = nullptr, bool utf8 = false);

// The report's two lines, each ending in CR LF: "Exception <class> in module <module> at
// <address as 8 hex digits>." and the message with the end mark "." unless it is empty or already
// ends in ".". Cut at kMaxReportLength characters; `out` needs one more for the NUL. Returns the
// length. Example: "Exception EZeroDivide in module mixcalc at 00001A2B.\r\n"
// "Floating point division by zero.\r\n".
std::size_t build_report(char* out, const char* class_name, const char* module_name,
                         std::uintptr_t address_field, const char* message);

// The 29 characters "Runtime error NNN at XXXXXXXX" for a number from 200 to 255; an address
// beyond eight hexadecimal digits keeps its low eight. `out` needs 30 bytes. Returns 29.
std::size_t build_runtime_error_line(char* out, int number, std::uintptr_t address);

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_REPORT_H_
