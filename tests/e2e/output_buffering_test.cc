// When the output reaches a pipe or a file: held back to the end of the run, except for each
// full 128 bytes, which go out as soon as they are gathered.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "expected_texts.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

using OutputBufferingTest = LinuxProgramTest;

struct HeldBackOutput {
  const char* name;
  Output output;
};

constexpr HeldBackOutput kHeldBackOutputs[] = {{"pipe", Output::kPipe}, {"file", Output::kFile}};

class ShortOutputTest : public OutputBufferingTest,
                        public ::testing::WithParamInterface<HeldBackOutput> {};

// While the program waits for input, a pipe or a file has received nothing, not even a prompt;
// everything arrives at the end.
TEST_P(ShortOutputTest, ArrivesOnlyAtTheEnd) {
  Program program({.input = Input::kPipe, .output = GetParam().output});
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.output(), ""));
  program.type("2 20\r\n");
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.output(), ""));
  program.type("3 70\r\n");
  ASSERT_TRUE(program.wait_until_reading());  // the final line, after the answer
  EXPECT_TRUE(same_bytes(program.output(), ""));
  program.type("\r\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts() + answer_line("5.00", "50.00")));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(HeldBack, ShortOutputTest, ::testing::ValuesIn(kHeldBackOutputs),
                         testing::RowName());

// Answers of several lengths around the point where the two prompts and the answer line fill
// the 128-byte buffer. A volume of 1e20 with an empty second liquid keeps the temperature exact.
struct AnswerLength {
  const char* name;
  const char* typed;  // both liquids
  std::string_view volume;
  std::string_view temperature;
  std::size_t written_during_answer;
};

constexpr AnswerLength kAnswerLengths[] = {
    {"the typical run, 101 bytes in all", "2 20\r\n3 70\r\n", "5.00", "50.00", 0},
    {"127 bytes, one short of a full buffer", "1e20 12345678\r\n0 0\r\n",
     "100000000000000000000.00", "12345678.00", 0},
    {"a 46-byte answer fills the buffer exactly", "1e20 123456789\r\n0 0\r\n",
     "100000000000000000000.00", "123456789.00", 128},
    {"a 47-byte answer", "1e20 1234567890\r\n0 0\r\n", "100000000000000000000.00", "1234567890.00",
     128},
    {"the longest answer of two large figures", "1e20 1e20\r\n0 0\r\n", "100000000000000000000.00",
     "100000000000000000000.00", 128},
};

// An answer line of 46 bytes or more fills the buffer: those 128 bytes go out during the answer,
// before the final line is read, and the rest at the end.
class FullBufferTest
    : public OutputBufferingTest,
      public ::testing::WithParamInterface<std::tuple<AnswerLength, HeldBackOutput>> {};

TEST_P(FullBufferTest, GoesOutDuringTheAnswer) {
  const auto& [row, output] = GetParam();
  const std::string expected = both_prompts() + answer_line(row.volume, row.temperature);
  Program program({.input = Input::kPipe, .output = output.output});
  program.type(row.typed);
  ASSERT_TRUE(program.wait_until_reading());  // the final line
  EXPECT_TRUE(same_bytes(program.output(), expected.substr(0, row.written_during_answer)));
  program.end_input();
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, expected));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(AnswerLengths, FullBufferTest,
                         ::testing::Combine(::testing::ValuesIn(kAnswerLengths),
                                            ::testing::ValuesIn(kHeldBackOutputs)),
                         testing::PairName());

// Into a pipe whose reader has gone, the first write-out fails. When the answer fills the buffer
// that happens during the answer, and the run ends without waiting for the final line; otherwise
// at the normal end, which reports it and ends with code 1 instead of a silent 0.
class AnswerToGoneReaderTest : public OutputBufferingTest,
                               public ::testing::WithParamInterface<AnswerLength> {};

TEST_P(AnswerToGoneReaderTest, FailsAtTheFirstWriteOut) {
  const AnswerLength& row = GetParam();
  Program program({.input = Input::kPipe, .output = Output::kGoneReader});
  program.type(row.typed);
  if (row.written_during_answer == 0) {
    ASSERT_TRUE(program.wait_until_reading());  // the final line
    EXPECT_TRUE(same_bytes(program.error(), ""));
    program.type("\r\n");
  }
  Outcome outcome = program.finish();  // the input stays open
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "I/O error 232."));  // EPIPE
}

INSTANTIATE_TEST_SUITE_P(AnswerLengths, AnswerToGoneReaderTest, ::testing::ValuesIn(kAnswerLengths),
                         testing::RowName());

// A character device that is not a terminal is written at the end of each statement, so a device
// that refuses every write fails the first prompt before any input is read.
TEST_F(OutputBufferingTest, DevFullFailsTheFirstPromptBeforeAnyInput) {
  Program program({.input = Input::kPipe, .output = Output::kDevFull});
  Outcome outcome = program.finish();  // no input is ever given, and the input stays open
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "I/O error 112."));  // ENOSPC
}

}  // namespace
}  // namespace mixcalc::e2e
