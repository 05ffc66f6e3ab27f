// Handles in a mode that the parent left behind. The non-blocking flag belongs to the open file,
// which a parent shares with the program: a read or write that would wait then fails at once
// unless the program waits for the handle itself. Nothing is reported and no byte is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "descriptors.h"
#include "expected_texts.h"
#include "given_handles.h"
#include "program_output.h"
#include "program_under_test.h"
#include "pseudo_terminal.h"

namespace mixcalc::e2e {
namespace {

// The descriptors of one row: what the program gets, and the test's own ends.
struct Stage {
  GivenHandles given;
  std::vector<int> owned;
  int input_writer = -1;      // -1: the input is complete before the run
  int output_reader = -1;     // the test's end of standard output, not blocking
  int error_reader = -1;      // the test's end of standard error, not blocking
  std::string filled_output;  // what the test put in standard output's pipe before the run
  std::string filled_error;
  std::string output;  // what the test took out of standard output's end
  std::string error;
  std::string problem;

  ~Stage() {
    for (int& fd : owned) close_fd(fd);
  }

  // A pipe; returns false with `problem` set. Both ends are kept until the row is done.
  bool make_pipe(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      problem = system_error("pipe2");
      return false;
    }
    owned.push_back(ends[0]);
    owned.push_back(ends[1]);
    return true;
  }

  // Standard output and error into pipes that the test drains.
  bool make_sinks() {
    int output_ends[2];
    int error_ends[2];
    if (!make_pipe(output_ends) || !make_pipe(error_ends)) return false;
    set_nonblocking(output_ends[0]);
    set_nonblocking(error_ends[0]);
    given.output = output_ends[1];
    given.error = error_ends[1];
    output_reader = output_ends[0];
    error_reader = error_ends[0];
    return true;
  }

  // Standard input: a pipe that already holds `bytes` and whose writer has gone.
  bool make_complete_input(const std::string& bytes) {
    int ends[2];
    if (!make_pipe(ends)) return false;
    if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      problem = system_error("writing the input");
      return false;
    }
    close_fd(owned.back());
    given.input = ends[0];
    return true;
  }

  void drain_sinks() {
    if (output_reader >= 0) drain(output_reader, output);
    if (error_reader >= 0) drain(error_reader, error);
  }
};

// Fills a pipe whose writing end does not block, as a reader that is slow to come would leave
// it; returns the bytes put in.
std::string fill(int writer) {
  std::string filled;
  const std::string piece(512, 'x');
  for (std::size_t size = piece.size(); size > 0; size /= 2) {
    while (::write(writer, piece.data(), size) == static_cast<ssize_t>(size)) {
      filled.append(piece, 0, size);
    }
  }
  return filled;
}

void non_blocking_input_pipe(Stage& stage) {
  int ends[2];
  if (!stage.make_sinks() || !stage.make_pipe(ends)) return;
  set_nonblocking(ends[0]);  // the program's end
  stage.given.input = ends[0];
  stage.input_writer = ends[1];
}

void non_blocking_terminal(Stage& stage) {
  if (!stage.make_sinks()) return;
  PseudoTerminal terminal;
  if (!open_pseudo_terminal(terminal, stage.problem)) return;
  stage.owned.push_back(terminal.master);
  stage.owned.push_back(terminal.slave);
  set_nonblocking(terminal.slave);
  stage.given.input = terminal.slave;
  stage.given.output = terminal.slave;
  stage.input_writer = terminal.master;
  stage.output_reader = terminal.master;
}

void full_non_blocking_output(Stage& stage) {
  if (!stage.make_sinks() || !stage.make_complete_input(kTypicalRun)) return;
  set_nonblocking(stage.given.output);
  stage.filled_output = fill(stage.given.output);
}

void full_non_blocking_error(Stage& stage) {
  if (!stage.make_sinks() || !stage.make_complete_input("1,5 20\r\n")) return;
  set_nonblocking(stage.given.error);
  stage.filled_error = fill(stage.given.error);
}

struct WaitingRun {
  const char* name;
  void (*prepare)(Stage& stage);
  std::string typed;  // given once the program waits, then the input ends (a pipe's writer goes)
  int exit_code;
  std::string expected_output;  // after what the test filled in
  std::string message_line;     // the report's second line; empty: no report
  // The child's limits: with RLIMIT_NOFILE at 0 no wait may need a descriptor slot.
  std::vector<SpawnOptions::Limit> limits{};
};

void PrintTo(const WaitingRun& row, std::ostream* out) { *out << row.name; }

class HandleModeTest : public ::testing::TestWithParam<WaitingRun> {
 protected:
  void SetUp() override {
    if (program_under_test().windows) GTEST_SKIP() << kLinuxHandles;
  }
};

// The program comes to wait for the handle instead of failing; once the handle is ready the run
// goes on as with a blocking one.
TEST_P(HandleModeTest, WaitsForTheHandleAndLosesNoByte) {
  const WaitingRun& row = GetParam();
  if (!row.limits.empty()) {
    // Both would need a descriptor before the program's first instruction.
    if (kRunsUnderEmulator) {
      GTEST_SKIP() << "a user-mode emulator opens the program file itself, which RLIMIT_NOFILE 0 "
                      "refuses";
    }
#if defined(MIXCALC_E2E_PROGRAM_SANITIZED)
    GTEST_SKIP() << "the sanitized program is linked dynamically: its loader opens the libraries, "
                    "which RLIMIT_NOFILE 0 refuses";
#endif
  }
  Stage stage;
  row.prepare(stage);
  ASSERT_EQ(stage.problem, "");

  GivenRun program(stage.given, {.limits = row.limits});
  ASSERT_TRUE(program.wait_until_blocked());
  stage.drain_sinks();  // a full pipe is emptied, so the program can go on
  if (!row.typed.empty()) {
    ASSERT_EQ(::write(stage.input_writer, row.typed.data(), row.typed.size()),
              static_cast<ssize_t>(row.typed.size()));
  }
  if (stage.input_writer >= 0 && stage.input_writer != stage.output_reader) {
    ::close(stage.input_writer);
    std::erase(stage.owned, stage.input_writer);
  }
  Outcome outcome = program.finish();
  stage.drain_sinks();
  // What the test filled in comes out first, whole; the program's own bytes follow.
  ASSERT_TRUE(stage.output.starts_with(stage.filled_output)) << stage.output.size() << " bytes";
  ASSERT_TRUE(stage.error.starts_with(stage.filled_error)) << stage.error.size() << " bytes";
  outcome.output = stage.output.substr(stage.filled_output.size());
  outcome.error = stage.error.substr(stage.filled_error.size());

  EXPECT_TRUE(exited_with(outcome, row.exit_code));
  EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
  if (row.message_line.empty()) {
    EXPECT_TRUE(same_bytes(outcome.error, ""));
  } else {
    EXPECT_TRUE(is_report(outcome.error, "EInOutError", row.message_line));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HandleModeTest,
    ::testing::Values(
        WaitingRun{"non_blocking_input_pipe_fed_later", non_blocking_input_pipe, kTypicalRun, 0,
                   both_prompts() + answer_line("5.00", "50.00"), ""},
        WaitingRun{"non_blocking_terminal", non_blocking_terminal, "2 20\n3 70\n\n", 0,
                   std::string(kTerminalFirstPrompt) + std::string(kTerminalSecondPrompt) +
                       answer_line("5.00", "50.00"),
                   ""},
        WaitingRun{"full_non_blocking_output_pipe_drained_later", full_non_blocking_output, "", 0,
                   both_prompts() + answer_line("5.00", "50.00"), ""},
        WaitingRun{"full_non_blocking_error_pipe_drained_later", full_non_blocking_error, "", 1,
                   std::string(kFirstPrompt), "Invalid numeric input."},
        WaitingRun{"non_blocking_input_pipe_without_a_descriptor_slot",
                   non_blocking_input_pipe,
                   kTypicalRun,
                   0,
                   both_prompts() + answer_line("5.00", "50.00"),
                   "",
                   {{RLIMIT_NOFILE, 0}}},
        WaitingRun{"full_non_blocking_output_pipe_without_a_descriptor_slot",
                   full_non_blocking_output,
                   "",
                   0,
                   both_prompts() + answer_line("5.00", "50.00"),
                   "",
                   {{RLIMIT_NOFILE, 0}}}),
    [](const ::testing::TestParamInfo<WaitingRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mixcalc::e2e
