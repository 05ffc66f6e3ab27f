// Runs under conditions that a parent, another process or the file system impose: a file-size
// limit, fault signals left blocked, fault signals sent from outside, and odd program paths.
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "program_copy.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

constexpr char kRun[] = "2 20\r\n3 70\r\n\r\n";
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

// A write that reaches the limit fails with EFBIG like any other failed write: the bytes that fit
// are in the file, and the report follows with exit code 1.
TEST(HostileConditionsTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheRun) {
  const std::string whole_run = both_prompts() + answer_line("5.00", "50.00");
  struct Row {
    const char* name;
    std::string input;
    rlim_t limit;
    std::string expected_output;
  };
  const Row kRows[] = {
      {"no room at all", kRun, 0, ""},
      {"room for part of the output", kRun, 100, whole_run.substr(0, 100)},
      // The flush before the report of the bad figure fails, and the report is about that flush.
      {"a bad figure, then a failing flush", "1,5 20\r\n", 0, ""},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Outcome outcome = run({.input_bytes = row.input,
                           .output = Output::kFile,
                           .spawn = {.limits = {{RLIMIT_FSIZE, row.limit}}}});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
    EXPECT_TRUE(is_report(outcome.error, "EInOutError", kFileTooLarge));
  }
}

// A parent may start the program with fault signals blocked; the arithmetic faults are still
// reported, after the same output as in any other run.
TEST(HostileConditionsTest, FaultSignalsBlockedByTheParentStillReachTheHandler) {
  struct Row {
    const char* name;
    std::vector<int> blocked;
    std::string input;
    std::string expected_output;
    std::string_view error_class;
    std::string_view message_line;
  };
  const Row kRows[] = {
      {"SIGFPE blocked, all figures zero",
       {SIGFPE},
       "0 0\r\n0 0\r\n\r\n",
       both_prompts(),
       "EInvalidOp",
       "Invalid floating point operation."},
      {"all fault signals blocked, a first figure too large", kFaultSignals, "1e400 20\r\n",
       std::string(kFirstPrompt), "EOverflow", "Floating point overflow."},
      {"all fault signals blocked, opposite volumes", kFaultSignals, "1 10\r\n-1 20\r\n\r\n",
       both_prompts(), "EZeroDivide", "Floating point division by zero."},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Outcome outcome = run({.input_bytes = row.input, .spawn = {.blocked_signals = row.blocked}});
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
    EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
  }
}

// A fault signal that another process sends is no fault of the program: it ends the run as the
// signal's default action does, with no report of a fault that never happened.
TEST(HostileConditionsTest, FaultSignalsSentFromOutsideTakeTheirDefaultAction) {
  struct SenderRow {
    const char* name;
    Program::Sender sender;
  };
  constexpr SenderRow kSenders[] = {
      {"kill", Program::Sender::kKill},
      {"sigqueue", Program::Sender::kQueue},
      {"tgkill", Program::Sender::kThreadKill},
  };
  for (int signal : kFaultSignals) {
    for (const SenderRow& sender : kSenders) {
      SCOPED_TRACE(std::string(sender.name) + " " + ::sigabbrev_np(signal));
      // No core file: the default action of these signals would write one.
      Program program({.input = Input::kPipe, .spawn = {.limits = {{RLIMIT_CORE, 0}}}});
      program.type("2 20\r\n");
      ASSERT_TRUE(program.wait_until_reading());
      ASSERT_TRUE(program.send_signal(signal, sender.sender));
      Outcome outcome = program.finish();
      EXPECT_TRUE(killed_by(outcome, signal));
      EXPECT_TRUE(same_bytes(outcome.error, ""));
    }
  }
}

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
TEST(HostileConditionsTest, ModuleFieldIsTheProgramFilesOwnName) {
  struct Row {
    const char* name;
    std::vector<std::string> folders;
    std::string file_name;
    bool delete_while_running;
    bool beyond_path_limit;  // started from its folder by a relative path
    std::string module;
  };
  const std::string long_name(240, 'd');
  const Row kRows[] = {
      {"a path longer than 260 bytes",
       {std::string(200, 'a'), std::string(100, 'b')},
       "calc",
       false,
       false,
       "calc"},
      {"a backslash in the name", {}, "mix\\calc", false, false, "mix\\calc"},
      {"deleted while it runs", {}, "gone", true, false, "gone"},
      {"a path beyond the system's limit", std::vector<std::string>(20, long_name), "calc", false,
       true, "mixcalc"},
  };
  std::string not_run;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    if (kRunsUnderEmulator && row.delete_while_running) {
      not_run += std::string(" \"") + row.name + "\"";
      continue;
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
  if (!not_run.empty()) {
    GTEST_SKIP() << "not run:" << not_run
                 << ": the emulator answers /proc/self/exe itself and has no path for a deleted "
                    "program";
  }
}

}  // namespace
}  // namespace mixcalc::e2e
