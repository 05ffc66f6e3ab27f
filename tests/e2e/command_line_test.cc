// The command line of the built program: --help and --version (-h, -V) answered on standard output,
// every other argument ignored, and a help text that cannot be written told on standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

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

// MIXCALC_VERSION has to be a string literal, because it is joined to its neighbours at compile
// time. The line ends in a bare LF, unlike the answer line of the dialogue, which ends in CR LF.
constexpr std::string_view kVersionText = "mixcalc " MIXCALC_VERSION "\n";
constexpr std::string_view kHelpText =
    "Usage: mixcalc [-h | --help | -V | --version]\n"
    "Asks, in Russian, for the volume and the temperature of two liquids, reads the\n"
    "figures from standard input and writes the volume and the temperature of their\n"
    "mixture to standard output, with two decimals; then waits for one more Enter.\n"
    "Figures take a decimal point, not a comma: 2.5, -3, 1e3.\n"
    "Any other argument is ignored.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after the answer, 1 after an error report on standard error.\n"
    "More in the manual page: man mixcalc\n";

// Two liquids and the final Enter: 2 + 3 = 5.00 for the volume, (2 * 20 + 3 * 70) / 5 = 50.00 for
// the temperature.
constexpr char kDialogueInput[] = "2 20\r\n3 70\r\n\r\n";

// Puts the program file in front of the arguments, as the command starts with it. The dialogue's
// input is supplied even when an option should answer, so a program that wrongly started the
// dialogue would show its prompts in the output.
Setup with_arguments(std::vector<std::string> arguments, Output output = Output::kPipe) {
  arguments.insert(arguments.begin(), program_file());
  Setup setup{.input_bytes = kDialogueInput, .output = output};
  setup.spawn.command = std::move(arguments);
  return setup;
}

// The Linux program's own options; a Windows build is put through the same in tests/win32/.
using CommandLineTest = LinuxProgramTest;

struct Answered {
  const char* name;
  std::vector<std::string> arguments;
  std::string_view output;
};

// The last two rows hold the order of the search: ignored arguments do not stop it, and the first
// option found answers alone, so --version --help prints no help.
const Answered kAnswered[] = {
    {"help", {"--help"}, kHelpText},
    {"version", {"--version"}, kVersionText},
    {"short help", {"-h"}, kHelpText},
    {"short version", {"-V"}, kVersionText},
    {"help after ignored arguments", {"2", "20", "--help"}, kHelpText},
    {"the first of the two", {"--version", "--help"}, kVersionText},
};

class AnsweredTest : public CommandLineTest, public ::testing::WithParamInterface<Answered> {};

TEST_P(AnsweredTest, WithoutTheDialogue) {
  const Answered& row = GetParam();
  const Outcome outcome = run(with_arguments(row.arguments));
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, row.output));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, AnsweredTest, ::testing::ValuesIn(kAnswered),
                         testing::RowName());

struct Ignored {
  const char* name;
  std::vector<std::string> arguments;
};

// An option counts only as a whole argument: -hV is not split into -h and -V, and --helpme is not
// taken for --help. After "--" even an exact --help is ignored.
const Ignored kIgnored[] = {
    {"short options not ours", {"-v", "-H", "-?"}},
    {"an option and a file name", {"--verbose", "input.txt"}},
    {"options that only begin like ours", {"--helpme", "--versions", "-hV", "-V1"}},
    {"help after the end of options", {"--", "--help"}},
    {"an empty argument", {""}},
};

class IgnoredTest : public CommandLineTest, public ::testing::WithParamInterface<Ignored> {};

TEST_P(IgnoredTest, RunsTheDialogue) {
  const Outcome outcome = run(with_arguments(GetParam().arguments));
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts() + answer_line("5.00", "50.00")));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(EveryOtherArgument, IgnoredTest, ::testing::ValuesIn(kIgnored),
                         testing::RowName());

struct FailedAnswer {
  const char* name;
  Output output;
  std::vector<int> blocked_signals;
  std::string_view error;
  std::vector<SpawnOptions::Limit> limits{};
};

// Each message ends with the system's text for the error of the failed write. SIGPIPE has to be
// blocked in its row, or the signal would end the program before the write could return an error.
// The size limit acts on regular files, hence Output::kFile, and 0 leaves no room for even the
// first byte.
const FailedAnswer kFailedAnswers[] = {
    {"full device", Output::kDevFull, {}, "mixcalc: write error: No space left on device\n"},
    {"closed output", Output::kClosed, {}, "mixcalc: write error: Bad file descriptor\n"},
    {"reader gone, SIGPIPE blocked",
     Output::kGoneReader,
     {SIGPIPE},
     "mixcalc: write error: Broken pipe\n"},
    {"file-size limit reached",
     Output::kFile,
     {},
     "mixcalc: write error: File too large\n",
     {{RLIMIT_FSIZE, 0}}},
};

struct Option {
  const char* name;
};
constexpr Option kOptions[] = {{"--help"}, {"--version"}};

class FailedAnswerTest : public CommandLineTest,
                         public ::testing::WithParamInterface<std::tuple<FailedAnswer, Option>> {};

TEST_P(FailedAnswerTest, IsToldAndExitsWithOne) {
  const auto& [row, option] = GetParam();
  // The qualified name is needed here: inside a test body plain Setup finds a private member of
  // ::testing::Test, which GoogleTest declares to catch a misspelt SetUp.
  e2e::Setup setup = with_arguments({option.name}, row.output);
  setup.spawn.blocked_signals = row.blocked_signals;
  setup.spawn.limits = row.limits;
  const Outcome outcome = run(setup);
  ASSERT_TRUE(exited_with(outcome, 1));
  // Only standard error is compared, since several of these outputs leave nothing to read back.
  EXPECT_TRUE(same_bytes(outcome.error, row.error));
}

// Four failures times two options make eight runs, so both texts meet each failure.
INSTANTIATE_TEST_SUITE_P(AnAnswerThatCannotBeWritten, FailedAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kFailedAnswers),
                                            ::testing::ValuesIn(kOptions)),
                         testing::PairName());

// Before the dialogue nothing is changed about SIGPIPE: a reader that has gone ends the answer
// the way it ends any console tool's output.
class OptionToGoneReaderTest : public CommandLineTest,
                               public ::testing::WithParamInterface<Option> {};

// The counterpart of the row with SIGPIPE blocked: here the signal keeps its default action and
// kills the program inside the write, so no message reaches standard error. The status then holds
// the signal's number, not an exit code.
TEST_P(OptionToGoneReaderTest, EndsTheAnswerBySigpipe) {
  const Outcome outcome = run(with_arguments({GetParam().name}, Output::kGoneReader));
  EXPECT_EQ(outcome.end, Outcome::End::kKilledBySignal) << outcome.describe();
  EXPECT_EQ(outcome.status, SIGPIPE);
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(AReaderThatHasGone, OptionToGoneReaderTest, ::testing::ValuesIn(kOptions),
                         testing::RowName());

}  // namespace
}  // namespace mixcalc::e2e
