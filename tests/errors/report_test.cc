/*
 * Checks the texts that make up an error report, from the small formatter through the two-line
 * report and the runtime error line to the module name cut out of a path. Most tests run a table
 * of inputs against literal expected text, and the buffers are local, so no test depends on
 * another. Lengths are checked along with the text, because the functions write into buffers of
 * the caller and cut what does not fit. Byte values matter in the path tests, where the same byte
 * can be a separator, half of a character or a control code.
 */
#include "errors/report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "errors/message_format.h"

namespace mixcalc::errors {
namespace {

// Runs the formatter on a buffer of exactly the given capacity and returns what it wrote. The
// capacity includes the terminating zero, so 5 leaves room for four characters.
std::string format(const char* format, std::initializer_list<FormatArg> args,
                   std::size_t capacity = 256) {
  std::string out(capacity, '\0');
  const std::size_t length = format_message(out.data(), capacity, format, args);
  EXPECT_EQ(out[length], '\0');
  // Drops the terminator and the unused tail; otherwise the string would keep its full capacity
  // and equal no expected text.
  out.resize(length);
  return out;
}

// Rows have to be initialized in place, as the table does. The array behind args then lives as
// long as the row, while a copy of a row would still point to the array of the first one.
struct FormatCase {
  const char* format;
  std::initializer_list<FormatArg> args;
  const char* expected;
};

// The rows pin down that %x has no padding and %p pads to at least eight digits, so 0x12AB0 gives
// 00012AB0. What cannot be filled is copied as it stands: an unknown directive, a lone or doubled
// percent sign, and a %s without an argument left.
TEST(MessageFormatTest, Directives) {
  // An address wider than 32 bits keeps all its digits.
  const bool wide = sizeof(std::uintptr_t) == 8;
  // Twelve hex digits show that eight is a least width and not a cut. The cast keeps the wide
  // literal compilable where an address has 32 bits.
  const std::uintptr_t big = wide ? static_cast<std::uintptr_t>(0x7FFC12345678ULL) : 0x12345678;
  const char* big_text = wide ? "7FFC12345678" : "12345678";
  const FormatCase cases[] = {
      {"I/O error %d", {std::int32_t{104}}, "I/O error 104"},
      {"%d", {std::int32_t{-5}}, "-5"},
      {"%d", {std::int32_t{0}}, "0"},
      {"%d", {std::int32_t{-2147483647 - 1}}, "-2147483648"},
      {"External exception %x", {std::uint32_t{0xC000001D}}, "External exception C000001D"},
      {"%x", {std::uint32_t{255}}, "FF"},
      {"%x", {std::uint32_t{0}}, "0"},
      {"at %p.", {std::uintptr_t{0x12AB0}}, "at 00012AB0."},
      {"%p", {std::uintptr_t{0}}, "00000000"},
      {"%p", {big}, big_text},
      {"'%s' %s", {"mixcalc", ""}, "'mixcalc' "},
      {"100%% %q %", {}, "100%% %q %"},
      {"%s and %s", {"one"}, "one and %s"},
      {"a\r\nb", {}, "a\r\nb"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(format(c.format, c.args), c.expected);
  }
}

// The cut falls on the finished text: 0x1234 is padded to 00001234 first, and capacity 4 keeps its
// first three characters, all zeros.
TEST(MessageFormatTest, StopsAtCapacity) {
  EXPECT_EQ(format("%s!", {"abcdef"}, 5), "abcd");
  EXPECT_EQ(format("%p", {std::uintptr_t{0x1234}}, 4), "000");
}

// A full stop is added only to a message that is not empty and does not end in one. The empty
// message gives a bare line end.
TEST(ReportTest, TwoLinesWithEndMark) {
  struct Case {
    const char* message;
    const char* second_line;
  };
  const Case cases[] = {
      {"Invalid numeric input", "Invalid numeric input.\r\n"},
      {"Already ends.", "Already ends.\r\n"},
      {"", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    char out[kMaxReportLength + 1];
    const std::size_t length = build_report(out, "EInOutError", "mixcalc", 0x1A2B, c.message);
    EXPECT_EQ(
        std::string(out, length),
        std::string("Exception EInOutError in module mixcalc at 00001A2B.\r\n") + c.second_line);
  }
}

// "Exception EOverflow in module " has 30 characters, so 994 of the 2000 from the name fill the
// limit of 1024. The address, the message and the line ends are all lost.
TEST(ReportTest, CutAt1024Characters) {
  const std::string module(2000, 'm');
  char out[kMaxReportLength + 1];
  const std::size_t length = build_report(out, "EOverflow", module.c_str(), 0, "x");
  EXPECT_EQ(length, kMaxReportLength);
  EXPECT_EQ(std::string(out, length), "Exception EOverflow in module " + module.substr(0, 994));
}

// The address is always eight digits here: 0x7FFC1234ABCD shows only its low 32 bits, unlike %p
// above. The line is thus 29 characters with a three-digit code, and 32 bytes hold it with its
// terminator.
TEST(ReportTest, RuntimeErrorLine) {
  char out[32];
  EXPECT_EQ(build_runtime_error_line(out, 203, 0x12AB0), 29u);
  EXPECT_STREQ(out, "Runtime error 203 at 00012AB0");
  build_runtime_error_line(out, 255, static_cast<std::uintptr_t>(0x7FFC1234ABCDULL));
  EXPECT_STREQ(out, "Runtime error 255 at 1234ABCD");
}

// Tells whether a byte opens a two-byte Shift-JIS character. The second byte of such a character
// may be 0x5C, the code of the backslash.
bool shift_jis_lead(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

constexpr char kWindowsSeparators[] = "\\";
constexpr char kPosixSeparators[] = "/";

TEST(ModuleNameTest, FileNameAfterTheLastSeparator) {
  struct Case {
    std::string path;
    const char* separators;
    std::string name;
  };
  const Case cases[] = {
      {"C:\\tools\\mixcalc.exe", kWindowsSeparators, "mixcalc.exe"},
      {"mixcalc", kWindowsSeparators, "mixcalc"},
      {"dir\\", kWindowsSeparators, ""},
      // Without a lead-byte rule every backslash separates.
      {"C:\\\x83\\x.exe", kWindowsSeparators, "x.exe"},
      {"/usr/local/bin/mixcalc", kPosixSeparators, "mixcalc"},
      // On POSIX a backslash is an ordinary byte of a name.
      {"/opt/mix\\calc", kPosixSeparators, "mix\\calc"},
      {"mixcalc", kPosixSeparators, "mixcalc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char name[kModuleNameCapacity];
    extract_module_name(c.path.c_str(), name, sizeof name, c.separators);
    EXPECT_EQ(name, c.name);
  }
}

// The bytes 0x83 0x5C are one character here, so the last real separator is the one after "dir".
// The same pair without the rule splits in the table above and gives "x.exe".
TEST(ModuleNameTest, SecondByteOfADoubleByteCharacterIsNoSeparator) {
  char name[kModuleNameCapacity];
  extract_module_name("C:\\dir\\\x83\\x.exe", name, sizeof name, kWindowsSeparators,
                      shift_jis_lead);
  EXPECT_STREQ(name, "\x83\\x.exe");
}

// The separators are a set of characters; with the colon in it, a path relative to a drive loses
// its "C:".
TEST(ModuleNameTest, AccessViolationsAlsoCutAtADrive) {
  char name[kModuleNameCapacity];
  extract_module_name("C:mixcalc.exe", name, sizeof name, kPathOrDriveSeparators);
  EXPECT_STREQ(name, "mixcalc.exe");
  extract_module_name("C:mixcalc.exe", name, sizeof name, kWindowsSeparators);
  EXPECT_STREQ(name, "C:mixcalc.exe");
}

// The 260 count from the start of the name, after the directory is gone, and the buffer still has
// room for the terminator.
TEST(ModuleNameTest, CutTo260Characters) {
  const std::string path = "/tmp/" + std::string(300, 'n');
  char name[kModuleNameCapacity];
  extract_module_name(path.c_str(), name, sizeof name, kPosixSeparators);
  EXPECT_EQ(std::string(name), std::string(260, 'n'));
}

struct ControlByteName {
  const char* name;
  std::string path;
  std::string module;
  bool utf8 = false;  // the names' encoding, where C2 80 to C2 9F are the C1 controls
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row type's namespace.
// Without it a failure would print the row's raw bytes.
void PrintTo(const ControlByteName& row, std::ostream* out) { *out << row.name; }

class ModuleNameControlByteTest : public ::testing::TestWithParam<ControlByteName> {};

// Each control byte becomes one "?", and in UTF-8 each C1 control; every other byte, those from
// 0x80 up included, stays.
TEST_P(ModuleNameControlByteTest, IsWrittenAsAQuestionMark) {
  const ControlByteName& row = GetParam();
  char name[kModuleNameCapacity];
  // No lead-byte rule is given. With the UTF-8 flag the pair C2 9B shrinks to one "?", while C2
  // A0, a lone 80 and a C2 at the very end are kept.
  extract_module_name(row.path.c_str(), name, sizeof name, kPosixSeparators, nullptr, row.utf8);
  EXPECT_EQ(std::string(name), row.module);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModuleNameControlByteTest,
    ::testing::Values(
        ControlByteName{"line_feed", "/tmp/mix\ncalc", "mix?calc"},
        ControlByteName{"carriage_return_and_line_feed", "/tmp/mix\r\ncalc", "mix??calc"},
        ControlByteName{"escape_sequence", "/tmp/\x1B[2Jmixcalc", "?[2Jmixcalc"},
        ControlByteName{"tab_and_first_control_byte", "/tmp/\tmix\x01", "?mix?"},
        ControlByteName{"delete", "/tmp/mix\x7F", "mix?"},
        ControlByteName{"blank_and_bytes_from_0x80_kept", "/tmp/mix calc\xC3\xA9\x80",
                        "mix calc\xC3\xA9\x80"},
        ControlByteName{"c1_controls_in_utf8", "/tmp/\xC2\x9Bmix\xC2\x85\xC2\xA0\x80\xC2",
                        "?mix?\xC2\xA0\x80\xC2", true},
        // "\xC2\x9B" in a Windows code page is two printable characters.
        ControlByteName{"c2_9b_kept_in_a_code_page", "/tmp/mix\xC2\x9B", "mix\xC2\x9B"}),
    [](const ::testing::TestParamInfo<ControlByteName>& info) {
      // Becomes part of the test's name, so a row's name must be unique and use only letters,
      // digits and underscores.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace mixcalc::errors
