// Runs under conditions that a parent, another process or the file system impose: a file-size
// limit, fault signals left blocked, fault signals sent from outside, and odd program paths.
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <tuple>
#include <vector>

#include "expected_texts.h"
#include "program_copy.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

constexpr std::string_view kFileTooLarge = "I/O error 223.";  // EFBIG, ERROR_FILE_TOO_LARGE
constexpr std::string_view kInvalidNumericInput = "Invalid numeric input.";
const std::vector<int> kFaultSignals = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};

::testing::AssertionResult killed_by(const Outcome& outcome, int signal) {
  if (outcome.end == Outcome::End::kKilledBySignal && outcome.status == signal) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected the signal " << signal
                                       << " to end the run, but the program " << outcome.describe();
}

using HostileConditionsTest = LinuxProgramTest;

// A write that reaches the limit fails with EFBIG like any other failed write: the bytes that fit
// are in the file, and the report follows with exit code 1.
struct SizeLimitRun {
  const char* name;
  std::string input;
  rlim_t limit;
  std::size_t written;  // bytes of the whole run's output that fit
};

const SizeLimitRun kSizeLimitRuns[] = {
    {"no room at all", kTypicalRun, 0, 0},
    {"room for part of the output", kTypicalRun, 100, 100},
    // The flush before the report of the bad figure fails, and the report is about that flush.
    {"a bad figure, then a failing flush", "1,5 20\r\n", 0, 0},
};

class SizeLimitTest : public HostileConditionsTest,
                      public ::testing::WithParamInterface<SizeLimitRun> {};

TEST_P(SizeLimitTest, FailsTheWriteInsteadOfEndingTheRun) {
  const SizeLimitRun& row = GetParam();
  const std::string whole_run = both_prompts() + answer_line("5.00", "50.00");
  Outcome outcome = run({.input_bytes = row.input,
                         .output = Output::kFile,
                         .spawn = {.limits = {{RLIMIT_FSIZE, row.limit}}}});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, whole_run.substr(0, row.written)));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", kFileTooLarge));
}

INSTANTIATE_TEST_SUITE_P(AFileSizeLimit, SizeLimitTest, ::testing::ValuesIn(kSizeLimitRuns),
                         testing::RowName());

// A parent may start the program with fault signals blocked; the arithmetic faults are still
// reported, after the same output as in any other run.
struct BlockedSignalsRun {
  const char* name;
  std::vector<int> blocked;
  std::string input;
  bool both_prompts_written;
  std::string_view error_class;
  std::string_view message_line;
};

const BlockedSignalsRun kBlockedSignalsRuns[] = {
    {"SIGFPE blocked, all figures zero",
     {SIGFPE},
     "0 0\r\n0 0\r\n\r\n",
     true,
     "EInvalidOp",
     "Invalid floating point operation."},
    {"all fault signals blocked, a first figure too large", kFaultSignals, "1e400 20\r\n", false,
     "EOverflow", "Floating point overflow."},
    {"all fault signals blocked, opposite volumes", kFaultSignals, "1 10\r\n-1 20\r\n\r\n", true,
     "EZeroDivide", "Floating point division by zero."},
};

class BlockedSignalsTest : public HostileConditionsTest,
                           public ::testing::WithParamInterface<BlockedSignalsRun> {};

TEST_P(BlockedSignalsTest, StillReachTheHandler) {
  const BlockedSignalsRun& row = GetParam();
  Outcome outcome = run({.input_bytes = row.input, .spawn = {.blocked_signals = row.blocked}});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output,
                         row.both_prompts_written ? both_prompts() : std::string(kFirstPrompt)));
  EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
}

INSTANTIATE_TEST_SUITE_P(FaultSignalsBlockedByTheParent, BlockedSignalsTest,
                         ::testing::ValuesIn(kBlockedSignalsRuns), testing::RowName());

// A fault signal that another process sends is no fault of the program: it ends the run as the
// signal's default action does, with no report of a fault that never happened.
struct FaultSignal {
  const char* name;
  int signal;
};

constexpr FaultSignal kSentSignals[] = {
    {"SIGFPE", SIGFPE}, {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGILL", SIGILL}};

struct Sender {
  const char* name;
  Program::Sender sender;
};

constexpr Sender kSenders[] = {
    {"kill", Program::Sender::kKill},
    {"sigqueue", Program::Sender::kQueue},
    {"tgkill", Program::Sender::kThreadKill},
};

class SentSignalTest : public HostileConditionsTest,
                       public ::testing::WithParamInterface<std::tuple<FaultSignal, Sender>> {};

TEST_P(SentSignalTest, TakesItsDefaultAction) {
  const auto& [signal, sender] = GetParam();
  // No core file: the default action of these signals would write one.
  Program program({.input = Input::kPipe, .spawn = {.limits = {{RLIMIT_CORE, 0}}}});
  program.type("2 20\r\n");
  ASSERT_TRUE(program.wait_until_reading());
  ASSERT_TRUE(program.send_signal(signal.signal, sender.sender));
  Outcome outcome = program.finish();
  EXPECT_TRUE(killed_by(outcome, signal.signal));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

INSTANTIATE_TEST_SUITE_P(FaultSignalsSentFromOutside, SentSignalTest,
                         ::testing::Combine(::testing::ValuesIn(kSentSignals),
                                            ::testing::ValuesIn(kSenders)),
                         testing::PairName());

// Standard error without the notes that a sanitizer's runtime writes itself ("==<pid>==..."
// lines; it cannot read the program's path either when the path is beyond the system's limit).
std::string program_error(const Outcome& outcome) {
  std::string error = outcome.error;
#if defined(MIXCALC_E2E_PROGRAM_SANITIZED)
  while (error.starts_with("==")) {
    const std::size_t line_end = error.find('\n');
    error.erase(0, line_end == std::string::npos ? error.size() : line_end + 1);
  }
#endif
  return error;
}

// On Linux the module field is the last component of the program file's full path, whatever the
// path's length and whatever bytes the name holds; a deleted file keeps its name. A path that the
// system cannot give back at all (beyond its 4096-byte limit) gives the fallback name.
struct ProgramPlace {
  const char* name;
  std::vector<std::string> folders;
  std::string file_name;
  bool delete_while_running;
  bool beyond_path_limit;  // started from its folder by a relative path
  std::string module;
};

const std::string kLongFolder(240, 'd');
const ProgramPlace kProgramPlaces[] = {
    {"a path longer than 260 bytes",
     {std::string(200, 'a'), std::string(100, 'b')},
     "calc",
     false,
     false,
     "calc"},
    {"a backslash in the name", {}, "mix\\calc", false, false, "mix\\calc"},
    {"deleted while it runs", {}, "gone", true, false, "gone"},
    {"a path beyond the system's limit", std::vector<std::string>(20, kLongFolder), "calc", false,
     true, "mixcalc"},
};

class ModuleFieldTest : public HostileConditionsTest,
                        public ::testing::WithParamInterface<ProgramPlace> {};

TEST_P(ModuleFieldTest, IsTheProgramFilesOwnName) {
  const ProgramPlace& row = GetParam();
  if (kRunsUnderEmulator && row.delete_while_running) {
    GTEST_SKIP() << "the emulator answers /proc/self/exe itself and has no path for a deleted "
                    "program";
  }
  ProgramCopy copy(row.folders, row.file_name);
  ASSERT_EQ(copy.problem(), "");
  SpawnOptions spawn{.command = {copy.path()}};
  if (row.beyond_path_limit)
    spawn = {.command = {"./" + row.file_name}, .working_directory = copy.folder()};
  Program program({.input = Input::kPipe, .spawn = spawn});
  ASSERT_TRUE(program.wait_until_reading());
  if (row.delete_while_running) {
    ASSERT_TRUE(copy.remove_file());
  }
  program.type("1,5 20\r\n");
  Outcome outcome = program.finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(is_report(program_error(outcome), "EInOutError", kInvalidNumericInput, row.module));
}

INSTANTIATE_TEST_SUITE_P(ProgramPaths, ModuleFieldTest, ::testing::ValuesIn(kProgramPlaces),
                         testing::RowName());

}  // namespace
}  // namespace mixcalc::e2e
