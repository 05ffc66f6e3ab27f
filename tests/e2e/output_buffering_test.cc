// When the output reaches a pipe or a file: held back to the end of the run, except for each
// full 128 bytes, which go out as soon as they are gathered.
#include <string>

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

constexpr Output kHeldBackOutputs[] = {Output::kPipe, Output::kFile};

std::string name_of(Output output) { return output == Output::kPipe ? "pipe" : "file"; }

// While the program waits for input, a pipe or a file has received nothing, not even a prompt;
// everything arrives at the end.
TEST(OutputBufferingTest, ShortOutputArrivesOnlyAtTheEnd) {
  for (Output output : kHeldBackOutputs) {
    SCOPED_TRACE(name_of(output));
    Program program({.input = Input::kPipe, .output = output});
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
}

// An answer line of 46 bytes or more fills the 128-byte buffer: those 128 bytes go out during the
// answer, before the final line is read, and the rest at the end.
TEST(OutputBufferingTest, LongAnswerWritesTheFirst128BytesAtOnce) {
  const std::string expected =
      both_prompts() + answer_line("100000000000000000000.00", "100000000000000000000.00");
  ASSERT_EQ(expected.size(), 140u);
  for (Output output : kHeldBackOutputs) {
    SCOPED_TRACE(name_of(output));
    Program program({.input = Input::kPipe, .output = output});
    program.type("1e20 1e20\r\n");
    ASSERT_TRUE(program.wait_until_reading());
    EXPECT_TRUE(same_bytes(program.output(), ""));
    program.type("0 0\r\n");
    ASSERT_TRUE(program.wait_until_reading());
    EXPECT_TRUE(same_bytes(program.output(), expected.substr(0, 128)));
    program.end_input();
    Outcome outcome = program.finish();
    EXPECT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(same_bytes(outcome.output, expected));
    EXPECT_TRUE(same_bytes(outcome.error, ""));
  }
}

// A character device that is not a terminal is written at the end of each statement, so a device
// that refuses every write fails the first prompt before any input is read.
TEST(OutputBufferingTest, DevFullFailsTheFirstPromptBeforeAnyInput) {
  Program program({.input = Input::kPipe, .output = Output::kDevFull});
  Outcome outcome = program.finish();  // no input is ever given, and the input stays open
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "I/O error 28."));  // ENOSPC
}

}  // namespace
}  // namespace mixcalc::e2e
