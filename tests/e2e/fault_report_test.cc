// Runs that end in a fault: the report on standard error, the output written before it, and exit
// code 1.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "expected_texts.h"
#include "program_code.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

using namespace std::literals;

constexpr std::string_view kInvalidNumericInput = "Invalid numeric input.";
constexpr std::string_view kDivisionByZero = "Floating point division by zero.";
constexpr std::string_view kInvalidOperation = "Invalid floating point operation.";
constexpr std::string_view kOverflow = "Floating point overflow.";
constexpr const char* kNoX87Exceptions = "no x87 exceptions under the launcher";

enum class Written { kFirstPrompt, kBothPrompts };

struct FaultRun {
  const char* name;
  std::string input;
  Written written;  // standard output: everything before the report, flushed by it
  std::string_view error_class;
  std::string_view message_line;
  bool needs_end_of_input;  // the fault comes only once the input has ended
};

// Otherwise GoogleTest prints each row's bytes as it registers the table, in every test process.
void PrintTo(const FaultRun& row, std::ostream* out) { *out << row.name; }

const std::vector<FaultRun>& fault_runs() {
  static const std::vector<FaultRun> kRuns = {
      {"decimal comma", "1,5 20\r\n", Written::kFirstPrompt, "EInOutError", kInvalidNumericInput,
       false},
      {"a word for a figure", "2 20\r\nthree 70\r\n", Written::kBothPrompts, "EInOutError",
       kInvalidNumericInput, false},
      {"a bad token before a good one", "1.5.2 20\r\n", Written::kFirstPrompt, "EInOutError",
       kInvalidNumericInput, false},
      {"a lone sign", "2 -\r\n", Written::kFirstPrompt, "EInOutError", kInvalidNumericInput, false},
      {"an exponent without digits", "2 1e+\r\n", Written::kFirstPrompt, "EInOutError",
       kInvalidNumericInput, false},
      {"a non-breaking space after a figure", "2\xA0 20\r\n", Written::kFirstPrompt, "EInOutError",
       kInvalidNumericInput, false},
      {"a code-page byte inside a token",
       "2 \xFF"
       "20\r\n",
       Written::kFirstPrompt, "EInOutError", kInvalidNumericInput, false},
      {"DEL inside a token",
       "2 2\x7F"
       "0\r\n",
       Written::kFirstPrompt, "EInOutError", kInvalidNumericInput, false},
      {"equal and opposite volumes", "1 10\r\n-1 20\r\n\r\n", Written::kBothPrompts, "EZeroDivide",
       kDivisionByZero, false},
      {"all zeros", "0 0\r\n0 0\r\n\r\n", Written::kBothPrompts, "EInvalidOp", kInvalidOperation,
       false},
      {"empty input", "", Written::kBothPrompts, "EInvalidOp", kInvalidOperation, true},
      {"0x1A before any figure",
       "\x1A"
       "2 20\r\n3 70\r\n\r\n",
       Written::kBothPrompts, "EInvalidOp", kInvalidOperation, false},
      {"NUL bytes only", "\0\0\0\0"s, Written::kBothPrompts, "EInvalidOp", kInvalidOperation, true},
      {"volumes whose sum is too large", "1e308 10\r\n1e308 20\r\n\r\n", Written::kBothPrompts,
       "EOverflow", kOverflow, false},
      {"a temperature too large for a double", "1 1e308\r\n-0.5 0\r\n\r\n", Written::kBothPrompts,
       "EOverflow", kOverflow, false},
      {"a first volume too large for a double", "1e400 20\r\n3 70\r\n\r\n", Written::kFirstPrompt,
       "EOverflow", kOverflow, false},
      {"a first temperature too large for a double", "2 1e400\r\n3 70\r\n\r\n",
       Written::kFirstPrompt, "EOverflow", kOverflow, false},
      {"a second temperature too large for a double", "2 20\r\n3 -1e400\r\n\r\n",
       Written::kBothPrompts, "EOverflow", kOverflow, false},
      {"a figure beyond every finite value", "1e5119 20\r\n", Written::kFirstPrompt, "EOverflow",
       kOverflow, false},
      {"infinite volumes and temperatures", "1e5120 1e5120\r\n1e5120 1e5120\r\n\r\n",
       Written::kBothPrompts, "EInvalidOp", kInvalidOperation, false},
      {"infinite volumes of opposite signs", "1e5120 10\r\n-1e5120 20\r\n\r\n",
       Written::kBothPrompts, "EInvalidOp", kInvalidOperation, false},
      {"an infinite volume at zero degrees", "1e5120 0\r\n1 1\r\n\r\n", Written::kBothPrompts,
       "EInvalidOp", kInvalidOperation, false},
  };
  return kRuns;
}

std::string written_text(Written written) {
  return written == Written::kFirstPrompt ? std::string(kFirstPrompt) : both_prompts();
}

// From a file and from a pipe, into a pipe and into a file: the file case also shows that the
// report flushes what was pending and nothing more.
constexpr Plumbing kFaultPlumbings[] = {
    {"file to pipe", Input::kFile, Output::kPipe},
    {"file to file", Input::kFile, Output::kFile},
    {"pipe to pipe", Input::kPipe, Output::kPipe},
};

class FaultRunTest : public ::testing::TestWithParam<std::tuple<FaultRun, Plumbing>> {};

TEST_P(FaultRunTest, WritesTheReportAndExitsWithOne) {
  const auto& [row, plumbing] = GetParam();
  if (!can_show(row.error_class)) GTEST_SKIP() << kNoX87Exceptions;
  if (std::string_view(plumbing.name) != kFaultPlumbings[0].name &&
      !program_under_test().every_plumbing) {
    GTEST_SKIP() << kPlumbingRanElsewhere;
  }
  Outcome outcome =
      run({.input = plumbing.input, .input_bytes = row.input, .output = plumbing.output});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, written_text(row.written)));
  EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
}

INSTANTIATE_TEST_SUITE_P(BadFiguresAndArithmeticFaults, FaultRunTest,
                         ::testing::Combine(::testing::ValuesIn(fault_runs()),
                                            ::testing::ValuesIn(kFaultPlumbings)),
                         testing::PairName());

// The same faults with the input pipe left open: each is reported as soon as the statement that
// meets it is over, without waiting for input that never comes.
class OpenInputFaultTest : public ::testing::TestWithParam<FaultRun> {};

TEST_P(OpenInputFaultTest, IsReportedWithoutWaitingForMoreInput) {
  const FaultRun& row = GetParam();
  if (row.needs_end_of_input) GTEST_SKIP() << "the fault comes only once the input has ended";
  if (!can_show(row.error_class)) GTEST_SKIP() << kNoX87Exceptions;
  if (!program_under_test().every_plumbing) GTEST_SKIP() << kPlumbingRanElsewhere;
  Program program({.input = Input::kPipe});
  program.type(row.input);
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, written_text(row.written)));
  EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
}

INSTANTIATE_TEST_SUITE_P(BadFiguresAndArithmeticFaults, OpenInputFaultTest,
                         ::testing::ValuesIn(fault_runs()), testing::RowName());

// A figure too large for a double ends the run when it is stored, before the second figure of
// its statement is read.
TEST(FaultReportTest, OverflowingFigureAloneOnItsLine) {
  if (!can_show("EOverflow")) GTEST_SKIP() << kNoX87Exceptions;
  Program program({.input = Input::kPipe});
  program.type("1e400\r\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, kFirstPrompt));
  EXPECT_TRUE(is_report(outcome.error, "EOverflow", kOverflow));
}

// A bad figure alone on its line is found only after the whole statement: the program first
// waits for the second figure.
TEST(FaultReportTest, BadFigureAloneWaitsForTheSecondFigure) {
  if (program_under_test().windows) GTEST_SKIP() << kWaitSeenOnLinuxOnly;
  if (program_under_test().wasi) GTEST_SKIP() << kWaitNotSeenUnderNode;
  Program program({.input = Input::kPipe});
  program.type("2,5\r\n");
  ASSERT_TRUE(program.wait_until_reading());
  EXPECT_TRUE(same_bytes(program.error(), ""));
  program.type("20\r\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, kFirstPrompt));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", kInvalidNumericInput));
}

// A fault at each operation that can fail, named by that operation: a store of each figure, each
// step of the mixing, a figure's own conversion in the reader, and the check after each pair. As
// on the x87, whose instruction it names, the report's address tells operations apart on every
// build: one operation, one address, whatever the input that fails there; another operation,
// another address, even where the optimiser could share one raise between them.
struct PlacedFault {
  const char* name;
  std::string input;
  const char* operation;
};

const PlacedFault kPlacedFaults[] = {
    {"a first volume too large", "1e400 20\r\n3 70\r\n\r\n", "the first volume's store"},
    {"a first temperature too large", "2 1e400\r\n3 70\r\n\r\n", "the first temperature's store"},
    {"a second volume too large", "2 20\r\n1e400 70\r\n\r\n", "the second volume's store"},
    {"a second temperature too large", "2 20\r\n3 -1e400\r\n\r\n",
     "the second temperature's store"},
    {"infinite volumes of opposite signs", "1e5120 10\r\n-1e5120 20\r\n\r\n",
     "the sum of the volumes"},
    {"volumes whose sum is too large", "1e308 10\r\n1e308 20\r\n\r\n", "the volume's store"},
    {"an infinite first volume at zero degrees", "1e5120 0\r\n1 1\r\n\r\n", "the first heat"},
    {"an infinite second volume at zero degrees", "1 1\r\n1e5120 0\r\n\r\n", "the second heat"},
    {"infinite heats of opposite signs", "1 1e5120\r\n1 -1e5120\r\n\r\n", "the sum of the heats"},
    {"equal and opposite volumes", "1 10\r\n-1 20\r\n\r\n", "the division"},
    {"all zeros", "0 0\r\n0 0\r\n\r\n", "the division"},
    {"an infinite volume at one degree", "1e5120 1\r\n1 1\r\n\r\n", "the division"},
    {"empty input", "", "the division"},
    {"a temperature too large", "1 1e308\r\n-0.5 0\r\n\r\n", "the temperature's store"},
    {"a first figure beyond every finite value", "1e5119 20\r\n", "a figure's conversion"},
    {"a fourth figure beyond every finite value", "2 20\r\n3 1e5119\r\n", "a figure's conversion"},
    {"a bad first volume", "1,5 20\r\n", "the first pair's check"},
    {"a bad first temperature", "2 x\r\n", "the first pair's check"},
    {"a bad second volume", "2 20\r\nx 70\r\n", "the second pair's check"},
};

// The property lies across the rows (addresses alike where the operation is), so they run in one
// test.
TEST(FaultReportTest, TheAddressTellsTheFailingOperationsApart) {
  if (!program_under_test().x87_traps) GTEST_SKIP() << kNoX87Exceptions;
  if (!program_under_test().x87_fault_address) GTEST_SKIP() << kNoX87FaultAddress;
  std::vector<std::uintptr_t> addresses;
  for (const PlacedFault& row : kPlacedFaults) {
    const Outcome outcome = run({.input_bytes = row.input});
    ASSERT_TRUE(exited_with(outcome, 1)) << row.name;
    const std::optional<std::uintptr_t> address = report_address(outcome.error);
    ASSERT_TRUE(address.has_value()) << row.name << ": " << outcome.error;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      const PlacedFault& other = kPlacedFaults[i];
      const bool same_operation = std::string_view(other.operation) == row.operation;
      EXPECT_EQ(addresses[i] == *address, same_operation)
          << row.name << " (" << row.operation << ") and " << other.name << " (" << other.operation
          << ") are reported at " << std::hex << *address << " and " << addresses[i];
    }
    addresses.push_back(*address);
  }
}

struct HandleFault {
  const char* name;
  Setup setup;
  std::string typed;  // given through the input pipe, which then stays open
  std::string expected_output;
  std::string_view message_line;
};

// Standard handles that are missing, unreadable or unwritable. The input pipe, where there is
// one, is never closed: these faults must not wait for input.
const HandleFault kHandleFaults[] = {
    {"standard output closed",
     {.input = Input::kPipe, .output = Output::kClosed},
     "",
     "",
     "I/O error 105."},
    {"standard input closed",
     {.input = Input::kClosed},
     "",
     std::string(kFirstPrompt),
     "I/O error 104."},
    {"standard input closed, output to a file",
     {.input = Input::kClosed, .output = Output::kFile},
     "",
     std::string(kFirstPrompt),
     "I/O error 104."},
    {"standard input a directory",
     {.input = Input::kDirectory},
     "",
     std::string(kFirstPrompt),
     "File access denied."},  // EISDIR, ERROR_ACCESS_DENIED
    {"standard output /dev/full",
     {.input = Input::kPipe, .output = Output::kDevFull},
     "",
     "",
     "I/O error 112."},  // ENOSPC, ERROR_DISK_FULL
    // The flush before the report fails, so the report is about that flush, not the first fault.
    {"reader gone, then a bad figure",
     {.input = Input::kPipe, .output = Output::kGoneReader},
     "1,5 20\r\n",
     "",
     "I/O error 232."},  // EPIPE, ERROR_NO_DATA
    {"reader gone, then a division by zero",
     {.input = Input::kPipe, .output = Output::kGoneReader},
     "1 10\r\n-1 20\r\n",
     "",
     "I/O error 232."},
};
class HandleFaultTest : public ::testing::TestWithParam<HandleFault> {};

TEST_P(HandleFaultTest, IsReportedAsAnIoError) {
  const HandleFault& row = GetParam();
  if (program_under_test().windows) GTEST_SKIP() << kLinuxHandles;
  if (program_under_test().wasi &&
      (row.setup.input == Input::kClosed || row.setup.output == Output::kClosed)) {
    GTEST_SKIP() << kNodeOpensClosedHandles;
  }
  Program program(row.setup);
  if (!row.typed.empty()) program.type(row.typed);
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", row.message_line));
}

INSTANTIATE_TEST_SUITE_P(StandardHandles, HandleFaultTest, ::testing::ValuesIn(kHandleFaults),
                         testing::RowName());

// Without standard error the report is lost, but the exit codes stay as they are.
struct ClosedErrorRun {
  const char* name;
  std::string input;
  Output output;
  int exit_code;
  std::string expected_output;
};

const ClosedErrorRun kClosedErrorRuns[] = {
    {"bad figure", "1,5 20\r\n", Output::kPipe, 1, std::string(kFirstPrompt)},
    {"division by zero", "1 10\r\n-1 20\r\n\r\n", Output::kPipe, 1, both_prompts()},
    {"standard output closed too", "2 20\r\n3 70\r\n\r\n", Output::kClosed, 1, ""},
    {"normal run", "2 20\r\n3 70\r\n\r\n", Output::kPipe, 0,
     both_prompts() + answer_line("5.00", "50.00")},
};

class ClosedErrorTest : public ::testing::TestWithParam<ClosedErrorRun> {};

TEST_P(ClosedErrorTest, KeepsTheExitCode) {
  const ClosedErrorRun& row = GetParam();
  if (program_under_test().windows) GTEST_SKIP() << kLinuxHandles;
  if (program_under_test().wasi && row.output == Output::kClosed) {
    GTEST_SKIP() << kNodeOpensClosedHandles;
  }
  Outcome outcome =
      run({.input_bytes = row.input, .output = row.output, .error = ErrorOutput::kClosed});
  EXPECT_TRUE(exited_with(outcome, row.exit_code));
  EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
}

INSTANTIATE_TEST_SUITE_P(StandardErrorClosed, ClosedErrorTest,
                         ::testing::ValuesIn(kClosedErrorRuns), testing::RowName());

TEST(FaultReportTest, DevNullAsInputIsAnEmptyInput) {
  if (!can_show("EInvalidOp")) GTEST_SKIP() << kNoX87Exceptions;
  Outcome outcome = run({.input = Input::kDevNull});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, both_prompts()));
  EXPECT_TRUE(is_report(outcome.error, "EInvalidOp", kInvalidOperation));
}

}  // namespace
}  // namespace mixcalc::e2e
