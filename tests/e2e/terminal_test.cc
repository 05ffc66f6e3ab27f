// The dialogue at a terminal: a pseudo-terminal as standard input and output, typed line by line.
// A terminal is a character device, so each prompt must be on the screen before the program
// waits for the figures that it asks for.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "expected_texts.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

bool have_pseudo_terminals() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  ::close(master);
  ::close(slave);
  return true;
}

class TerminalTest : public LinuxProgramTest {
 protected:
  void SetUp() override {
    LinuxProgramTest::SetUp();
    if (IsSkipped()) return;
    if (!have_pseudo_terminals()) GTEST_SKIP() << "no pseudo-terminals here";
  }
};

const Setup kAtTerminal{.input = Input::kTerminal, .output = Output::kTerminal};

TEST_F(TerminalTest, PromptsAndAnswerAppearAsTheDialogueGoes) {
  Program program(kAtTerminal);
  const std::string first(kTerminalFirstPrompt);
  const std::string second = first + std::string(kTerminalSecondPrompt);
  const std::string answered = second + answer_line("5.00", "50.00");

  // Nothing has been typed yet: the first prompt must come by itself, whole, and alone.
  ASSERT_TRUE(program.wait_for_output(first.size()));
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.output(), first));

  program.type("2\n");  // the volume alone: the program still wants the temperature
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.output(), first));
  program.type("20\n");
  ASSERT_TRUE(program.wait_for_output(second.size()));
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.output(), second));

  program.type("3 70\n");
  ASSERT_TRUE(program.wait_for_output(answered.size()));
  ASSERT_TRUE(program.wait_until_reading());  // the final Enter
  EXPECT_TRUE(same_bytes(program.output(), answered));

  program.type("\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, answered));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

struct TerminalFault {
  const char* name;
  const char* typed;
  const char* error_class;
  const char* message_line;
};

constexpr TerminalFault kTerminalFaults[] = {
    {"decimal comma", "1,5 20\n", "EInOutError", "Invalid numeric input."},
    {"a figure too large for a double, alone on its line", "1e400\n", "EOverflow",
     "Floating point overflow."},
};

class TerminalFaultTest : public TerminalTest,
                          public ::testing::WithParamInterface<TerminalFault> {};

TEST_P(TerminalFaultTest, EndsTheRunAtOnce) {
  const TerminalFault& row = GetParam();
  Program program(kAtTerminal);
  ASSERT_TRUE(program.wait_for_output(kTerminalFirstPrompt.size()));
  program.type(row.typed);
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, kTerminalFirstPrompt));
  EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
}

INSTANTIATE_TEST_SUITE_P(Faults, TerminalFaultTest, ::testing::ValuesIn(kTerminalFaults),
                         testing::RowName());

}  // namespace
}  // namespace mixcalc::e2e
