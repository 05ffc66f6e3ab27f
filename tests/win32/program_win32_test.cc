// The built mixcalc.exe run as a child process with files and pipes as its standard handles: the
// cases that behave as on every system, and the handles that only Windows can hand over missing
// or unusable. Standard output and error are compared byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/e2e/expected_texts.h"
#include "tests/support/row_name.h"
#include "tests/win32/win32_test_support.h"

namespace mixcalc {
namespace {

using e2e::kFirstPrompt;
using e2e::kSecondPrompt;
using win32_test::ProcessSetup;
using win32_test::Sink;
using win32_test::Source;

std::string program_path() { return win32_test::built_program_path(MIXCALC_PROGRAM_FROM_TEST); }

std::string both_prompts() { return std::string(kFirstPrompt) + std::string(kSecondPrompt); }

TEST(ProgramWin32, ProgramIsThere) {
  EXPECT_NE(GetFileAttributesA(program_path().c_str()), INVALID_FILE_ATTRIBUTES) << program_path();
}

TEST(ProgramWin32, NormalRunsWriteBothPromptsAndTheAnswer) {
  struct Case {
    const char* name;
    Source input;
    Sink output;
    const char* typed;
    const char* answer;
  };
  const Case cases[] = {
      {"typical run, file to pipe", Source::kFile, Sink::kPipe, "2 20\r\n3 70\r\n\r\n",
       "v= 5.00; t= 50.00\r\n"},
      {"typical run, pipe to file", Source::kPipe, Sink::kFile, "2 20\r\n3 70\r\n\r\n",
       "v= 5.00; t= 50.00\r\n"},
      {"figures on separate lines, LF ends", Source::kPipe, Sink::kPipe, "2\n20\n3\n70\n\n",
       "v= 5.00; t= 50.00\r\n"},
      {"extra text after the figures", Source::kFile, Sink::kFile,
       "2 20 1,5 abc\r\n3 70 0x10\r\n\r\n", "v= 5.00; t= 50.00\r\n"},
      {"input ends before the second liquid", Source::kPipe, Sink::kPipe, "2 20\r\n",
       "v= 2.00; t= 20.00\r\n"},
      {"0x1A ends the input", Source::kFile, Sink::kPipe,
       "2 20\r\n3\x1A"
       "70\r\n\r\n",
       "v= 5.00; t= 8.00\r\n"},
      {"a halfway figure rounds up", Source::kFile, Sink::kPipe, "1 0.125\r\n0 0\r\n\r\n",
       "v= 1.00; t= 0.13\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = win32_test::run_process(program_path(), "", {c.input, c.typed, c.output});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.out, both_prompts() + std::string(c.answer)) << win32_test::visible(run.out);
    EXPECT_EQ(run.err, "") << win32_test::visible(run.err);
  }
}

enum class Prompts { kNone, kFirst, kBoth };

std::string prompts(Prompts which) {
  switch (which) {
    case Prompts::kNone:
      return "";
    case Prompts::kFirst:
      return std::string(kFirstPrompt);
    case Prompts::kBoth:
      return both_prompts();
  }
  return "";
}

// Plain texts only: GCC 12 warns falsely about tables of strings.
struct FaultCase {
  const char* name;
  Source input;
  const char* typed;
  Sink output;
  Prompts written;
  const char* error_class;
  const char* message_line;
};

void expect_report(const FaultCase& c) {
  SCOPED_TRACE(c.name);
  const auto run = win32_test::run_process(program_path(), "", {c.input, c.typed, c.output});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, prompts(c.written)) << win32_test::visible(run.out);
  win32_test::ReportParts parts;
  ASSERT_TRUE(win32_test::split_report(run.err, &parts)) << win32_test::visible(run.err);
  EXPECT_EQ(parts.class_name, c.error_class);
  EXPECT_EQ(parts.module, "mixcalc.exe");
  EXPECT_EQ(parts.second_line, c.message_line);
}

TEST(ProgramWin32, FaultsOfTheDialogueAreReported) {
  const FaultCase cases[] = {
      {"invalid numeric input", Source::kPipe, "1,5 20\r\n", Sink::kPipe, Prompts::kFirst,
       "EInOutError", "Invalid numeric input."},
      // The first prompt is held back in a file and written out by the flush before the report.
      {"invalid numeric input, output to a file", Source::kFile, "1,5 20\r\n", Sink::kFile,
       Prompts::kFirst, "EInOutError", "Invalid numeric input."},
      {"volumes that cancel", Source::kFile, "1 10\r\n-1 20\r\n\r\n", Sink::kPipe, Prompts::kBoth,
       "EZeroDivide", "Floating point division by zero."},
      {"all figures zero", Source::kFile, "0 0\r\n0 0\r\n\r\n", Sink::kFile, Prompts::kBoth,
       "EInvalidOp", "Invalid floating point operation."},
      {"a figure too large for a double", Source::kPipe, "1e400 20\r\n", Sink::kPipe,
       Prompts::kFirst, "EOverflow", "Floating point overflow."},
      {"a sum too large for a double", Source::kFile, "1e308 1\r\n1e308 1\r\n\r\n", Sink::kPipe,
       Prompts::kBoth, "EOverflow", "Floating point overflow."},
  };
  for (const FaultCase& c : cases) expect_report(c);
}

// Handles that a Windows parent can hand over missing or unusable; the codes are GetLastError's.
TEST(ProgramWin32, StandardHandlesThatFail) {
  const FaultCase cases[] = {
      {"no standard output", Source::kPipe, "", Sink::kNone, Prompts::kNone, "EInOutError",
       "I/O error 105."},
      {"no standard input", Source::kNone, "", Sink::kPipe, Prompts::kFirst, "EInOutError",
       "I/O error 104."},
      {"no standard input, output to a file", Source::kNone, "", Sink::kFile, Prompts::kFirst,
       "EInOutError", "I/O error 104."},
      // ERROR_ACCESS_DENIED is 5, which has a text of its own.
      {"standard input opened for writing only", Source::kWriteOnly, "", Sink::kPipe,
       Prompts::kFirst, "EInOutError", "File access denied."},
      // The answer is held back to the end of the run; writing it out meets ERROR_NO_DATA.
      {"reader of standard output gone", Source::kFile, "2 20\r\n3 70\r\n\r\n", Sink::kGoneReader,
       Prompts::kNone, "EInOutError", "I/O error 232."},
  };
  for (const FaultCase& c : cases) expect_report(c);
}

// --help and --version whose answer cannot be written: the system's text for the failure (without
// its period and line end) on standard error, and exit code 1. The texts are Wine's, as the
// Windows step runs these tests; the Linux program's are in tests/e2e/command_line_test.cc.
struct FailedAnswer {
  const char* name;
  Sink output;
  const char* error;
};

const FailedAnswer kFailedAnswers[] = {
    // ERROR_NO_DATA, 232 (Windows: "The pipe is being closed.").
    {"reader of standard output gone", Sink::kGoneReader, "mixcalc: write error: Pipe closed\n"},
    // ERROR_INVALID_HANDLE, 6 (Windows: "The handle is invalid.").
    {"no standard output", Sink::kNone, "mixcalc: write error: Invalid handle\n"},
};

void PrintTo(const FailedAnswer& row, std::ostream* out) { *out << row.name; }

struct Option {
  const char* name;
};
constexpr Option kOptions[] = {{"--help"}, {"--version"}};

void PrintTo(const Option& option, std::ostream* out) { *out << option.name; }

class FailedAnswerTest : public ::testing::TestWithParam<std::tuple<FailedAnswer, Option>> {};

TEST_P(FailedAnswerTest, IsToldInTheSystemsWordsAndExitsWithOne) {
  const auto& [row, option] = GetParam();
  const auto run =
      win32_test::run_process(program_path(), option.name, {Source::kFile, "", row.output});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.err, row.error) << win32_test::visible(run.err);
}

INSTANTIATE_TEST_SUITE_P(AnAnswerThatCannotBeWritten, FailedAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kFailedAnswers),
                                            ::testing::ValuesIn(kOptions)),
                         testing::PairName());

}  // namespace
}  // namespace mixcalc
