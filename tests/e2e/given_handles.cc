// Needs Linux's /proc/<pid>/syscall and /proc/<pid>/stat.
#include "given_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "descriptors.h"
#include "program_output.h"

namespace mixcalc::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The system calls in which the program waits for a handle, by number.
bool is_wait_for_a_handle(long call) {
  // The kernel lists the calls of the emulator process itself, so the numbers are the host's and
  // the SYS_ constants of the build's target would not match them.
  if (kRunsUnderEmulator) {  // x86-64's
    return call == 0 || call == 1 || call == 7 || call == 23 || call == 270 || call == 271;
  }
  // The two older calls below are tested only where the architecture defines them; some have just
  // ppoll and pselect6.
  bool waits = call == SYS_read || call == SYS_write || call == SYS_ppoll || call == SYS_pselect6;
#ifdef SYS_poll
  waits = waits || call == SYS_poll;
#endif
#ifdef SYS_select
  waits = waits || call == SYS_select;
#endif
  return waits;
}

// "S": sleeping, as /proc/<pid>/stat tells after the command's name.
char process_state(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // The command name may itself contain spaces and parentheses, so the last ')' ends it: in "12
  // (a) b) S 1" the state is two characters after the second ')'.
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

}  // namespace

GivenRun::GivenRun(GivenHandles handles, const SpawnOptions& options) {
  ChildHandles child;
  int own_ends[2][2] = {{-1, -1}, {-1, -1}};
  const int given[2] = {handles.output, handles.error};
  for (int i = 0; i < 2; ++i) {
    if (given[i] != kOwnPipe) continue;
    // Close-on-exec keeps these extra descriptors from surviving into the program, which should
    // hold only its three handles.
    if (::pipe2(own_ends[i], O_CLOEXEC) != 0) {
      problem_ = system_error("pipe2");
      return;
    }
    // Only the test's reading end stops blocking, so collect() can return when the pipe is empty;
    // the program's writing end keeps its normal mode.
    set_nonblocking(own_ends[i][0]);
  }
  output_reader_ = own_ends[0][0];
  error_reader_ = own_ends[1][0];
  child.input = handles.input;
  child.output = handles.output == kOwnPipe ? own_ends[0][1] : handles.output;
  child.error = handles.error == kOwnPipe ? own_ends[1][1] : handles.error;
  pid_ = spawn(options, child, problem_);
  // While the test holds a writing end, its reader never sees end of file. Descriptors given by
  // the caller are left open.
  close_fd(own_ends[0][1]);
  close_fd(own_ends[1][1]);
}

GivenRun::~GivenRun() {
  // The check matters beyond a run already reaped: kill() with -1 would signal every process it
  // may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_fd(output_reader_);
  close_fd(error_reader_);
}

void GivenRun::collect() {
  if (output_reader_ >= 0 && !drain(output_reader_, output_)) close_fd(output_reader_);
  if (error_reader_ >= 0 && !drain(error_reader_, error_)) close_fd(error_reader_);
}

::testing::AssertionResult GivenRun::wait_until_blocked() {
  if (pid_ < 0) return ::testing::AssertionFailure() << "the program did not start: " << problem_;
  const std::string syscall_path = "/proc/" + std::to_string(pid_) + "/syscall";
  const Clock::time_point deadline = Clock::now() + wait_bound();
  std::string last_seen;
  while (Clock::now() <= deadline) {
    // Draining in each round keeps a full pipe of the run's own from being what the program waits
    // for.
    collect();
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the process, so the number must not be used again; finish() takes the
      // result from ended_status_ instead.
      pid_ = -1;
      ended_status_ = status;
      collect();
      return ::testing::AssertionFailure()
             << "expected the program to wait, but it ended (wait status " << status
             << ")\n  standard output: " << escaped(output_)
             << "\n  standard error: " << escaped(error_);
    }
    std::ifstream file(syscall_path);
    std::getline(file, last_seen);
    std::istringstream fields(last_seen);
    std::string number;
    char* end = nullptr;
    if (fields >> number) {
      const long call = std::strtol(number.c_str(), &end, 10);
      // A process on the processor shows "running" in place of a number, so strtol stops at the
      // 'r' and the round is repeated. The state must also be sleeping, since a call can be
      // entered without waiting.
      if (*end == '\0' && is_wait_for_a_handle(call) && process_state(pid_) == 'S') {
        return ::testing::AssertionSuccess();
      }
    }
    ::poll(nullptr, 0, 5);
  }
  return ::testing::AssertionFailure()
         << "the program did not come to wait within " << wait_bound().count()
         << " s (last system call seen: " << last_seen << ")";
}

Outcome GivenRun::finish() {
  Outcome outcome;
  outcome.problem = problem_;
  // Both are negative only if no process was started; a run already seen to end has a status of 0
  // or more and skips the loop below.
  if (pid_ < 0 && ended_status_ < 0) {
    outcome.end = Outcome::End::kNotStarted;
    return outcome;
  }
  int status = ended_status_;
  const Clock::time_point deadline = Clock::now() + wait_bound();
  while (pid_ > 0) {
    collect();
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      collect();
      outcome.end = Outcome::End::kTimedOut;
      outcome.output = output_;
      outcome.error = error_;
      return outcome;
    }
    ::poll(nullptr, 0, 5);
  }
  // The process is reaped on both ways here, so the destructor must find nothing to kill.
  pid_ = -1;
  // The program is gone: whatever it wrote is in the pipes by now.
  collect();
  // The raw status packs the cause with the value: exit code 1 arrives as 256 and is unpacked to
  // 1.
  if (WIFEXITED(status)) {
    outcome.end = Outcome::End::kExited;
    outcome.status = WEXITSTATUS(status);
  } else {
    outcome.end = Outcome::End::kKilledBySignal;
    outcome.status = WTERMSIG(status);
  }
  outcome.output = output_;
  outcome.error = error_;
  return outcome;
}

Outcome run_with(GivenHandles handles, const SpawnOptions& options) {
  GivenRun program(handles, options);
  return program.finish();
}

}  // namespace mixcalc::e2e
