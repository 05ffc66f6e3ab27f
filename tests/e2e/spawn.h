// Starting the program as a child process: its standard handles placed, everything else closed,
// the signal actions and mask a shell would give it, and the environment it is given.
#ifndef MIXCALC_TESTS_E2E_SPAWN_H_
#define MIXCALC_TESTS_E2E_SPAWN_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace mixcalc::e2e {

// How the process is made, apart from its standard handles. A new condition for the child (a
// resource limit, a blocked signal, another launcher) is a new field here, applied in the child
// before the exec (see spawn.cc).
struct SpawnOptions {
  // The program and its arguments; empty: the program under test alone (program_under_test.h).
  std::vector<std::string> command{};
  // "NAME=value" entries; the default is a process with no environment variables at all.
  std::vector<std::string> environment{};
  // Resource limits for the child, soft and hard alike (RLIMIT_FSIZE, RLIMIT_CORE, ...).
  struct Limit {
    int resource;
    rlim_t value;
  };
  std::vector<Limit> limits{};
  // Signals left blocked in the child's mask, as a careless parent may leave them.
  std::vector<int> blocked_signals{};
  // No address randomization (personality ADDR_NO_RANDOMIZE): the stack then starts at the same
  // place in every run, so that a small stack limit leaves the same room each time.
  bool fixed_layout = false;
  // The folder the child starts in, absolute, reached one component at a time so that it may be
  // longer than the system's path limit; empty: the test's own.
  std::string working_directory{};
};

// The descriptors that become the child's 0, 1 and 2 (-1 leaves one closed), and the terminal
// slave that becomes its controlling terminal in a session of its own (-1: none).
struct ChildHandles {
  int input = -1;
  int output = -1;
  int error = -1;
  int terminal = -1;
};

// Starts the child and waits for its exec. Returns its process id, or -1 with `problem` set when
// it could not be made or could not execute; a child that failed to execute has been reaped.
pid_t spawn(const SpawnOptions& options, const ChildHandles& handles, std::string& problem);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_SPAWN_H_
