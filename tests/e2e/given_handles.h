// Runs the program with standard handles that the test made itself: a socket, a terminal whose
// other side is gone, a non-blocking pipe, one file shared by two runs. The test keeps its
// descriptors and may look at them after the run (a file's offset, what a pipe still holds).
//
//   GivenRun program({.input = socket_end});
//   ASSERT_TRUE(program.wait_until_blocked());   // it waits for the handle, it has not failed
//   Outcome outcome = program.finish();
//
// Linux only: /proc/<pid>/syscall tells in which system call the program sleeps.
#ifndef MIXCALC_TESTS_E2E_GIVEN_HANDLES_H_
#define MIXCALC_TESTS_E2E_GIVEN_HANDLES_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

#include "run_program.h"
#include "spawn.h"

namespace mixcalc::e2e {

// In place of a descriptor: a pipe of the run's own, drained as the program writes.
inline constexpr int kOwnPipe = -2;

// The descriptors that become the program's 0, 1 and 2; -1 leaves one closed. The run makes its
// own copies, so the test's stay open.
struct GivenHandles {
  int input = -1;
  int output = kOwnPipe;
  int error = kOwnPipe;
};

class GivenRun {
 public:
  explicit GivenRun(GivenHandles handles, const SpawnOptions& options = {});
  GivenRun(const GivenRun&) = delete;
  GivenRun& operator=(const GivenRun&) = delete;
  ~GivenRun();  // kills a program still running

  // Waits until the program sleeps in a read, a write, a poll or a select, the calls in which it
  // waits for a handle; fails when it ends first or the bound runs out.
  ::testing::AssertionResult wait_until_blocked();

  // Waits for the end of the run; the own pipes' bytes are its output and error.
  Outcome finish();

 private:
  void collect();

  std::string problem_;
  pid_t pid_ = -1;
  int ended_status_ = -1;  // the wait status of a run that wait_until_blocked saw end
  int output_reader_ = -1;
  int error_reader_ = -1;
  std::string output_;
  std::string error_;
};

// Runs the program to its end with `handles`.
Outcome run_with(GivenHandles handles, const SpawnOptions& options = {});

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_GIVEN_HANDLES_H_
