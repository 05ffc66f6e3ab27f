// Needs glibc 2.34: close_range, and login_tty in glibc itself.
#include "spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "descriptors.h"
#include "program_under_test.h"

namespace mixcalc::e2e {
namespace {

// What the child could not do, sent to the parent through the report pipe.
enum class Step : int { kTerminal, kLayout, kLimit, kDirectory, kExecute };
constexpr const char* kStepNames[] = {"make the terminal the controlling one",
                                      "turn address randomization off", "set a resource limit",
                                      "enter the working folder", "execute"};

// What the child applies before its exec, made ready before the fork.
struct ChildConditions {
  const SpawnOptions* options;
  sigset_t blocked;
  int directory;  // -1: stay where the test is
};

// Opens an absolute folder path one component at a time, so that no call sees more of it than
// one name. Returns -1 with `problem` set when a component cannot be opened.
int open_folder(const std::string& path, std::string& problem) {
  int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::size_t start = 0;
  while (folder >= 0 && start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      const std::string name = path.substr(start, end - start);
      const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) problem = system_error(("opening folder " + name).c_str());
      ::close(folder);
      folder = next;
    }
    start = end + 1;
  }
  return folder;
}

struct ChildFailure {
  Step step;
  int error;
};

[[noreturn]] void fail_in_child(int report, Step step) {
  const ChildFailure failure{step, errno};
  [[maybe_unused]] ssize_t written = ::write(report, &failure, sizeof failure);
  ::_exit(127);
}

// Runs in the child between fork and exec, so it makes only async-signal-safe calls; everything
// it needs was made before the fork.
[[noreturn]] void become_program(char* const* arguments, char* const* variables,
                                 const ChildHandles& handles, const ChildConditions& conditions,
                                 int report_end) {
  // The program gets the signal actions a shell would give it, whatever this test process set:
  // a reader that goes away must be the program's own business.
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_DFL);
  }
  ::sigprocmask(SIG_SETMASK, &conditions.blocked, nullptr);

  // Lift every source above 2 first, so that placing one cannot overwrite another.
  const int sources[3] = {handles.input, handles.output, handles.error};
  int lifted[3];
  for (int target = 0; target < 3; ++target) {
    lifted[target] = sources[target] >= 0 ? ::fcntl(sources[target], F_DUPFD_CLOEXEC, 10) : -1;
  }
  const int report = ::fcntl(report_end, F_DUPFD_CLOEXEC, 10);
  if (handles.terminal >= 0) {
    // A session of its own with the terminal as its controlling one; login_tty also places the
    // terminal as 0, 1 and 2 and closes the copy it is given, and the placing below then wins.
    const int terminal = ::fcntl(handles.terminal, F_DUPFD_CLOEXEC, 10);
    if (::login_tty(terminal) != 0) fail_in_child(report, Step::kTerminal);
  }
  for (int target = 0; target < 3; ++target) {
    if (lifted[target] >= 0) {
      ::dup2(lifted[target], target);
    } else {
      ::close(target);
    }
  }
  if (conditions.options->fixed_layout && ::personality(ADDR_NO_RANDOMIZE) == -1) {
    fail_in_child(report, Step::kLayout);
  }
  for (const SpawnOptions::Limit& limit : conditions.options->limits) {
    const rlimit value{limit.value, limit.value};
    if (::setrlimit(limit.resource, &value) != 0) fail_in_child(report, Step::kLimit);
  }
  if (conditions.directory >= 0 && ::fchdir(conditions.directory) != 0) {
    fail_in_child(report, Step::kDirectory);
  }
  ::close_range(3, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
  ::execve(arguments[0], arguments, variables);
  fail_in_child(report, Step::kExecute);
}

}  // namespace

pid_t spawn(const SpawnOptions& options, const ChildHandles& handles, std::string& problem) {
  // The child reports a failure through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    problem = system_error("pipe2");
    return -1;
  }

  const ProgramUnderTest& program = program_under_test();
  std::vector<std::string> command = options.command.empty() ? program.command : options.command;
  std::vector<std::string> environment = options.environment;
  environment.insert(environment.end(), program.launcher_environment.begin(),
                     program.launcher_environment.end());
  std::vector<char*> arguments;
  arguments.reserve(command.size() + 1);
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  std::vector<char*> variables;
  variables.reserve(environment.size() + 1);
  for (std::string& entry : environment) variables.push_back(entry.data());
  variables.push_back(nullptr);

  ChildConditions conditions{&options, {}, -1};
  sigemptyset(&conditions.blocked);
  for (int signal : options.blocked_signals) sigaddset(&conditions.blocked, signal);
  if (!options.working_directory.empty()) {
    conditions.directory = open_folder(options.working_directory, problem);
    if (conditions.directory < 0) {
      ::close(report[0]);
      ::close(report[1]);
      return -1;
    }
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    become_program(arguments.data(), variables.data(), handles, conditions, report[1]);
  }
  const int fork_error = errno;
  ::close(report[1]);
  if (conditions.directory >= 0) ::close(conditions.directory);
  if (pid < 0) {
    ::close(report[0]);
    problem = std::string("fork: ") + std::strerror(fork_error);
    return -1;
  }

  ChildFailure failure{};
  ssize_t count;
  do {
    count = ::read(report[0], &failure, sizeof failure);
  } while (count < 0 && errno == EINTR);
  ::close(report[0]);
  if (count != static_cast<ssize_t>(sizeof failure)) return pid;

  problem = std::string("cannot ") + kStepNames[static_cast<int>(failure.step)] + " " +
            command.front() + ": " + std::strerror(failure.error);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

}  // namespace mixcalc::e2e
