// Runs the built mixcalc as a user would: a child process with no environment to speak of, its
// three standard handles set up as the test asks, its exact output bytes and its end collected.
//
// Every wait here is bounded (wait_bound()) so that a broken program fails a test instead of
// hanging it; a wait that runs out is a failure, never a measurement.
//
//   Program program({.input = Input::kPipe});
//   program.type("2 20\n");
//   ASSERT_TRUE(program.wait_until_reading());   // the program now waits for the second line
//   EXPECT_EQ(program.output(), "");              // a pipe gets nothing before the end
//   program.type("3 70\n\n");
//   Outcome outcome = program.finish();
//
// Linux and glibc 2.34 or later: /proc/<pid>/syscall tells that the program waits in a read of its
// standard input; close_range and login_tty start it, sigabbrev_np names the signal that ended it.
// The jobs live apart: pseudo_terminal, program_input, program_output, spawn and outcome.
#ifndef MIXCALC_TESTS_E2E_RUN_PROGRAM_H_
#define MIXCALC_TESTS_E2E_RUN_PROGRAM_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

#include "handle_kinds.h"
#include "program_input.h"
#include "program_output.h"
#include "spawn.h"
#include "tests/support/report_text.h"

namespace mixcalc::e2e {

// 20 s; through Wine's loader, which may itself run on an emulated processor, 240 s.
std::chrono::seconds wait_bound();

// True in a cross build whose tests run under a user-mode emulator on an x86-64 machine. The
// emulator is not the kernel: /proc shows its own system calls, a death by a signal adds its line
// on standard error, and a program deleted while it runs has no path any more.
#if MIXCALC_E2E_EMULATED_ON_X86_64
inline constexpr bool kRunsUnderEmulator = true;
#else
inline constexpr bool kRunsUnderEmulator = false;
#endif

// Where a table row runs: what standard input and standard output are.
struct Plumbing {
  const char* name;
  Input input;
  Output output;
};

inline void PrintTo(const Plumbing& plumbing, std::ostream* out) { *out << plumbing.name; }

struct Setup {
  Input input = Input::kFile;
  std::string input_bytes{};  // Input::kFile only
  Output output = Output::kPipe;
  ErrorOutput error = ErrorOutput::kPipe;
  SpawnOptions spawn{};  // the command, its environment and the child's conditions
};

// How a run ended and what it wrote.
struct Outcome {
  enum class End { kExited, kKilledBySignal, kTimedOut, kNotStarted };
  End end = End::kNotStarted;
  int status = 0;       // the exit code, or the signal number
  std::string output;   // standard output: everything read from the pipe or terminal, or the file
  std::string error;    // standard error
  std::string problem;  // why the harness could not start or follow the run

  std::string describe() const;
};

// Succeeds when the run ended by itself with `exit_code`; a signal death, a time-out or a failed
// start is a failure that says so.
::testing::AssertionResult exited_with(const Outcome& outcome, int exit_code);

using testing::escaped;
using testing::same_bytes;

class Program {
 public:
  explicit Program(Setup setup);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();  // kills a program still running

  // Pipe or terminal input: hands `bytes` to the program, all of them.
  void type(std::string_view bytes);
  // Pipe input: the writing end is closed, so the program meets the end of input.
  void end_input();

  // Waits until the program has taken every byte typed so far and sleeps in a read of its
  // standard input; fails when it ends instead or the bound runs out.
  ::testing::AssertionResult wait_until_reading();
  // Pipe or terminal output: waits until at least `size` bytes have arrived.
  ::testing::AssertionResult wait_for_output(std::size_t size);

  // Standard output so far: what the pipe or terminal delivered, or the file's content now.
  std::string output();
  std::string error();
  bool running();

  // Terminal input: waits until the program's console has taken the terminal out of line
  // editing (Wine's console reads raw keys); fails when it ends first or the bound runs out.
  ::testing::AssertionResult wait_for_raw_terminal();

  // Waits for the end of the run, with the input left as it is.
  Outcome finish();

  // The ways another process sends a signal: kill, sigqueue, and tgkill to the one thread.
  enum class Sender { kKill, kQueue, kThreadKill };
  // Sends `signal` to the running program; fails when there is none or the call fails.
  ::testing::AssertionResult send_signal(int signal, Sender sender);

 private:
  bool start();
  void collect(int timeout_ms);
  bool reap(bool wait);
  void kill_program();

  Setup setup_;
  std::string problem_;
  std::string directory_;  // this run's temporary files
  InputEnds input_;        // the child's copy is closed once it runs, unless it is the probe
  OutputEnds output_end_;
  OutputEnds error_end_;
  bool terminal_ = false;  // input_.writer and output_end_.reader are one terminal master
  pid_t pid_ = -1;
  std::string output_;
  std::string error_;
  bool started_ = false;  // the exec succeeded
  bool running_ = false;  // a child to reap
  Outcome::End end_ = Outcome::End::kNotStarted;
  int status_ = 0;
};

// Runs the program to its end: a file, /dev/null, a directory or nothing as input, or a pipe that
// gets `input_bytes` and is then closed. Through Wine, a start that failed in silence is retried
// (kLoaderRetries).
Outcome run(const Setup& setup);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_RUN_PROGRAM_H_
