// Whole runs that end normally: what the user types, in every form the input may take, and the
// exact bytes of the answer.
#include <gtest/gtest.h>
#include <locale.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "expected_texts.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

using namespace std::literals;

// GoogleTest copies each row several times as it registers the table, in every test process: the
// input is a view of text that lives as long as the table, so that the megabyte rows cost nothing
// there.
struct NormalRun {
  const char* name;
  std::string_view input;
  std::string_view volume;  // the figures' texts in the answer line
  std::string_view temperature;
};

void PrintTo(const NormalRun& row, std::ostream* out) { *out << row.name; }

const std::vector<NormalRun>& normal_runs() {
  static const std::string k70Digits = std::string(63, '0') + "2000020\r\n3 70\r\n\r\n";
  static const std::string k64Digits = std::string(63, '0') + "2 20\r\n3 70\r\n\r\n";
  static const std::string k65Digits = std::string(64, '0') + "2\r\n3 70\r\n\r\n";
  static const std::string kLongTail = "2 20 " + std::string(1 << 20, 'x') + "\r\n3 70\r\n\r\n";
  static const std::string kLongBlanks = std::string(1 << 20, ' ') + "2 20\r\n3 70\r\n\r\n";
  static const std::vector<NormalRun> kRuns = {
      {"typical run", "2 20\r\n3 70\r\n\r\n", "5.00", "50.00"},
      {"figures on separate lines", "2\r\n20\r\n3\r\n70\r\n\r\n", "5.00", "50.00"},
      // 3 70 on the first line goes with the rest of that line; the second liquid comes after.
      {"extra figures on a line are discarded", "2 20 3 70\r\n3 70\r\n\r\n", "5.00", "50.00"},
      {"extra text after the figures is discarded", "2 20 1,5 abc\r\n3 70 0x10\r\n\r\n", "5.00",
       "50.00"},
      {"negative volume", "3 10\r\n-1 40\r\n\r\n", "2.00", "-5.00"},
      {"fractions", "0.5 10\r\n1.5 30\r\n\r\n", "2.00", "25.00"},
      {"signs, points and exponents", "+2 2.0e1\r\n3. .7E2\r\n\r\n", "5.00", "50.00"},
      {"tabs separate figures", "2\t20\r\n3\t70\r\n\r\n", "5.00", "50.00"},
      {"empty lines before the figures", "\r\n\r\n2 20\r\n\r\n\n3 70\r\n\r\n", "5.00", "50.00"},
      {"LF line ends", "2 20\n3 70\n\n", "5.00", "50.00"},
      // A CR alone ends no line: 9 9 belongs to the first line and is skipped with it.
      {"CR inside a line", "2 20\r9 9\n3 70\n\n", "5.00", "50.00"},
      // The first line skip runs to the end of the input; the second liquid reads as 0 and 0.
      {"CR-only line ends", "2 20\r3 70\r\r", "2.00", "20.00"},
      {"no final line", "2 20\r\n3 70\r\n", "5.00", "50.00"},
      {"no line end after the last figure", "2 20\r\n3 70", "5.00", "50.00"},
      {"input ends before the second liquid", "2 20\r\n", "2.00", "20.00"},
      {"bytes after the final line are never read", "2 20\r\n3 70\r\n\r\n1,5 x\r\n", "5.00",
       "50.00"},
      // 0x1A is the end of input wherever it stands; 70 after it is never read.
      {"0x1A inside the data",
       "2 20\r\n3\x1A"
       "70\r\n\r\n",
       "5.00", "8.00"},
      {"0x1A before the second liquid",
       "2 20\r\n\x1A"
       "3 70\r\n\r\n",
       "2.00", "20.00"},
      {"infinite temperature", "2 20\r\n3 1e5120\r\n\r\n", "5.00", "+Inf"},
      {"negative infinite temperature", "2 20\r\n3 -1e5120\r\n\r\n", "5.00", "-Inf"},
      {"tiny figures become zero", "2 20\r\n3 1e-5120\r\n\r\n", "5.00", "8.00"},
      {"NUL and control bytes are blanks",
       "\0 2\0\x1F"
       "20\r\n\x02 3\x0B"
       "70\0\xFF\xFE\r\n\r\n"sv,
       "5.00", "50.00"},
      {"binary bytes after the figures", "2 20 \xFF\x80\0\x7F\x1B[0m\r\n3 70\r\n\r\n"sv, "5.00",
       "50.00"},
      // Only the first 64 digits form a figure: 0...02, then 000020 is the next one.
      {"a 70-digit token", k70Digits, "5.00", "50.00"},
      {"a 64-digit token", k64Digits, "5.00", "50.00"},
      // 64 zeros are the volume; the 65th digit, 2, is the temperature.
      {"a 65-digit token", k65Digits, "3.00", "70.00"},
      {"a very long line after the figures", kLongTail, "5.00", "50.00"},
      {"a very long line of blanks before the figures", kLongBlanks, "5.00", "50.00"},
      {"a halfway figure rounds up", "1 0.125\r\n0 0\r\n\r\n", "1.00", "0.13"},
      {"rounding up carries into the integer part", "1 99.995\r\n0 0\r\n\r\n", "1.00", "100.00"},
      {"a negative figure that rounds to zero", "1 -0.004\r\n0 0\r\n\r\n", "1.00", "-0.00"},
      {"large figures", "1e20 1e20\r\n0 0\r\n\r\n", "100000000000000000000.00",
       "100000000000000000000.00"},
  };
  return kRuns;
}

constexpr Plumbing kNormalPlumbings[] = {
    {"file to pipe", Input::kFile, Output::kPipe},
    {"pipe to pipe", Input::kPipe, Output::kPipe},
    {"file to file", Input::kFile, Output::kFile},
    {"pipe to file", Input::kPipe, Output::kFile},
};

class NormalRunTest : public ::testing::TestWithParam<std::tuple<NormalRun, Plumbing>> {};

TEST_P(NormalRunTest, WritesBothPromptsAndTheAnswer) {
  const auto& [row, plumbing] = GetParam();
  if (std::string_view(plumbing.name) != kNormalPlumbings[0].name &&
      !program_under_test().every_plumbing) {
    GTEST_SKIP() << kPlumbingRanElsewhere;
  }
  Outcome outcome = run(
      {.input = plumbing.input, .input_bytes = std::string(row.input), .output = plumbing.output});
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(
      same_bytes(outcome.output, both_prompts() + answer_line(row.volume, row.temperature)));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(Dialogue, NormalRunTest,
                         ::testing::Combine(::testing::ValuesIn(normal_runs()),
                                            ::testing::ValuesIn(kNormalPlumbings)),
                         testing::PairName());

bool have_locale(const char* name) {
  const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return false;
  ::freelocale(locale);
  return true;
}

TEST(DialogueTest, LocaleVariablesChangeNothing) {
  for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8"}) {
    // Without the locale the variables name nothing, and the run could not show a difference.
    if (!have_locale(name)) GTEST_SKIP() << "locale " << name << " is not installed here";
  }
  Outcome outcome = run({.input_bytes = "2.5 20\r\n2.5 70\r\n\r\n",
                         .spawn = {.environment = {"LANG=ru_RU.UTF-8", "LC_ALL=de_DE.UTF-8",
                                                   "LC_NUMERIC=de_DE.UTF-8", "LANGUAGE=ru"}}});
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts() + answer_line("5.00", "45.00")));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

// Every byte handed over on its own, each only once the program waits for it: the reads must
// take what a pipe has and come back for more.
TEST(DialogueTest, InputArrivingOneByteAtATime) {
  if (program_under_test().windows) GTEST_SKIP() << kWaitSeenOnLinuxOnly;
  if (program_under_test().wasi) GTEST_SKIP() << kWaitNotSeenUnderNode;
  const std::string input = "2 20\r\n\r\n3\r\n70 9\r\n\r\n";
  Program program({.input = Input::kPipe});
  for (std::size_t i = 0; i + 1 < input.size(); ++i) {
    SCOPED_TRACE("after " + escaped(input.substr(0, i + 1)));
    program.type(input.substr(i, 1));
    ASSERT_TRUE(program.wait_until_reading());
  }
  program.type(input.substr(input.size() - 1));
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts() + answer_line("5.00", "50.00")));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

// The answer is written even when the final line never comes; it then waits for that line.
TEST(DialogueTest, WaitsForTheFinalLineAfterTheAnswer) {
  if (program_under_test().windows) GTEST_SKIP() << kWaitSeenOnLinuxOnly;
  if (program_under_test().wasi) GTEST_SKIP() << kWaitNotSeenUnderNode;
  Program program({.input = Input::kPipe});
  program.type("2 20\r\n3 70\r\n");
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(program.running());
  program.type("any text at all\r\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts() + answer_line("5.00", "50.00")));
}

TEST(DialogueTest, DevNullAsOutputTakesEverything) {
  Outcome outcome = run({.input_bytes = "2 20\r\n3 70\r\n\r\n", .output = Output::kDevNull});
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

}  // namespace
}  // namespace mixcalc::e2e
