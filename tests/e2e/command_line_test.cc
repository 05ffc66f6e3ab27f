// The command line of the built program: --help and --version answered on standard output, every
// other argument ignored, and a help text that cannot be written told on standard error.
#include "dialogue/command_line.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <string_view>
#include <vector>

#include "expected_texts.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

constexpr std::string_view kVersionText = "mixcalc " MIXCALC_VERSION "\n";

constexpr char kDialogueInput[] = "2 20\r\n3 70\r\n\r\n";

Setup with_arguments(std::vector<std::string> arguments, Output output = Output::kPipe) {
  arguments.insert(arguments.begin(), MIXCALC_BINARY);
  Setup setup{.input_bytes = kDialogueInput, .output = output};
  setup.spawn.command = std::move(arguments);
  return setup;
}

struct Answered {
  const char* name;
  std::vector<std::string> arguments;
  std::string_view output;
};

TEST(CommandLineTest, HelpAndVersionAreAnsweredWithoutTheDialogue) {
  const Answered kRuns[] = {
      {"help", {"--help"}, dialogue::kHelpText},
      {"version", {"--version"}, kVersionText},
      {"help after ignored arguments", {"2", "20", "--help"}, dialogue::kHelpText},
      {"the first of the two", {"--version", "--help"}, kVersionText},
  };
  for (const Answered& row : kRuns) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = run(with_arguments(row.arguments));
    ASSERT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(same_bytes(outcome.output, row.output));
    EXPECT_TRUE(same_bytes(outcome.error, ""));
  }
}

TEST(CommandLineTest, EveryOtherArgumentIsIgnored) {
  const std::vector<std::string> kArgumentLists[] = {
      {"-h"}, {"--verbose", "input.txt"}, {"--helpme", "--versions", "-V"}, {"--", "--help"}, {""},
  };
  const std::string expected = both_prompts() + answer_line("5.00", "50.00");
  for (const std::vector<std::string>& arguments : kArgumentLists) {
    SCOPED_TRACE(escaped(arguments.front()));
    const Outcome outcome = run(with_arguments(arguments));
    ASSERT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(same_bytes(outcome.output, expected));
    EXPECT_TRUE(same_bytes(outcome.error, ""));
  }
}

struct FailedAnswer {
  const char* name;
  Output output;
  std::vector<int> blocked_signals;
  std::string_view error;
};

TEST(CommandLineTest, AnAnswerThatCannotBeWrittenIsToldAndExitsWithOne) {
  const FailedAnswer kRuns[] = {
      {"full device", Output::kDevFull, {}, "mixcalc: write error: No space left on device\n"},
      {"closed output", Output::kClosed, {}, "mixcalc: write error: Bad file descriptor\n"},
      {"reader gone, SIGPIPE blocked",
       Output::kGoneReader,
       {SIGPIPE},
       "mixcalc: write error: Broken pipe\n"},
  };
  for (const FailedAnswer& row : kRuns) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(row.name) + " " + option);
      e2e::Setup setup = with_arguments({option}, row.output);
      setup.spawn.blocked_signals = row.blocked_signals;
      const Outcome outcome = run(setup);
      ASSERT_TRUE(exited_with(outcome, 1));
      EXPECT_TRUE(same_bytes(outcome.error, row.error));
    }
  }
}

// Before the dialogue nothing is changed about SIGPIPE: a reader that has gone ends the answer
// the way it ends any console tool's output.
TEST(CommandLineTest, AReaderThatHasGoneEndsTheAnswerBySigpipe) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Outcome outcome = run(with_arguments({option}, Output::kGoneReader));
    EXPECT_EQ(outcome.end, Outcome::End::kKilledBySignal) << outcome.describe();
    EXPECT_EQ(outcome.status, SIGPIPE);
    EXPECT_TRUE(same_bytes(outcome.error, ""));
  }
}

}  // namespace
}  // namespace mixcalc::e2e
