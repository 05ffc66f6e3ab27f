// Needs Linux's /proc/<pid>/syscall to see the program wait in a read of its standard input.
#include "run_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "descriptors.h"
#include "program_under_test.h"
#include "pseudo_terminal.h"

namespace mixcalc::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The system calls in which a program sleeps while it waits for input from descriptor 0.
bool is_read_of_standard_input(const std::string& syscall_line) {
  // The line gives the call number in decimal, then the arguments in hexadecimal. On x86-64 "0 0x0
  // ..." is a read of descriptor 0 and is accepted, while "0 0x3 ..." reads another descriptor and
  // is not.
  std::istringstream fields(syscall_line);
  std::string number;
  std::string first_argument;
  if (!(fields >> number >> first_argument)) return false;  // "running" has one field
  char* end = nullptr;
  long call = std::strtol(number.c_str(), &end, 10);
  if (*end != '\0') return false;
  bool reads = call == SYS_read || call == SYS_readv || call == SYS_pread64 || call == SYS_preadv;
  // x86-64's read, pread64, readv and preadv, as the emulator makes them.
  if (kRunsUnderEmulator) reads = reads || call == 0 || call == 17 || call == 19 || call == 295;
  return reads && std::strtoul(first_argument.c_str(), nullptr, 16) == 0;
}

// The emulator's own word on a death by a signal, the last line of standard error.
void drop_emulator_line(std::string& error) {
  constexpr std::string_view kEmulatorLine = "qemu: uncaught target signal ";
  // The search starts before the last byte, so a closing newline is not taken for the start of the
  // last line. In "x\nqemu: ...\n" it finds index 1 and the line starts at 2; without an earlier
  // newline the line starts at 0.
  const std::size_t start = error.rfind('\n', error.size() >= 2 ? error.size() - 2 : 0);
  const std::size_t line = start == std::string::npos ? 0 : start + 1;
  if (error.compare(line, kEmulatorLine.size(), kEmulatorLine) == 0) error.erase(line);
}

}  // namespace

std::chrono::seconds wait_bound() {
  return std::chrono::seconds{program_under_test().windows ? 240 : 20};
}

// A failed start throws nothing: problem_ keeps the reason, and finish() returns at once with
// kNotStarted, because reap() finds no child to wait for.
Program::Program(Setup setup) : setup_(std::move(setup)) {
  if (!start()) {
    kill_program();
    end_ = Outcome::End::kNotStarted;
  }
}

Program::~Program() {
  kill_program();
  close_fd(input_.writer);
  close_fd(input_.probe);
  // Closing the same number twice could hit a descriptor opened in between.
  if (terminal_) output_end_.reader = -1;  // the master, closed as the input's writer
  close_fd(output_end_.reader);
  close_fd(error_end_.reader);
  // rmdir removes only an empty directory, so both files have to go first; a file this run never
  // made just makes its unlink fail.
  if (!directory_.empty()) {
    ::unlink((directory_ + "/input").c_str());
    ::unlink((directory_ + "/output").c_str());
    ::rmdir(directory_.c_str());
  }
}

bool Program::start() {
  // mkdtemp writes the chosen name over the six X's, so it needs a string it can change.
  std::string pattern = ::testing::TempDir() + "mixcalc-e2e.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = system_error("mkdtemp");
    return false;
  }
  directory_ = pattern;

  ChildHandles handles;
  if (setup_.input == Input::kTerminal || setup_.output == Output::kTerminal) {
    if (setup_.input != Input::kTerminal || setup_.output != Output::kTerminal) {
      problem_ = "a terminal must be both standard input and standard output";
      return false;
    }
    PseudoTerminal terminal;
    if (!open_pseudo_terminal(terminal, problem_)) return false;
    terminal_ = true;
    // The slave doubles as the probe and so stays open in the parent. That lets the terminal's
    // modes and unread bytes be queried later, and keeps the master from reporting a hang-up when
    // the child exits.
    input_ = {.child = terminal.slave, .writer = terminal.master, .probe = terminal.slave};
    output_end_ = {.child = terminal.slave, .reader = terminal.master};
    handles.terminal = terminal.slave;
  }
  // Each opened end is already held in the members, so a failure part way leaks nothing.
  if (!open_input(setup_.input, setup_.input_bytes, directory_, input_, problem_) ||
      !open_output(setup_.output, directory_, output_end_, problem_) ||
      !open_error(setup_.error, error_end_, problem_)) {
    return false;
  }
  handles.input = input_.child;
  handles.output = output_end_.child;
  handles.error = error_end_.child;

  pid_ = spawn(setup_.spawn, handles, problem_);
  // The parent's copies of the child's ends go, except the one kept as the probe.
  for (int* child_end : {&input_.child, &output_end_.child, &error_end_.child}) {
    // A writing end left open here would keep its pipe from ever reaching its end. With a
    // terminal, input and output name the same slave, which is the probe, so neither pass closes
    // it.
    if (*child_end != input_.probe) close_fd(*child_end);
    *child_end = -1;
  }
  if (pid_ < 0) return false;
  // reap() clears running_ when the child is gone, while started_ stays true, so finish() can tell
  // an ended run from one that never began.
  running_ = true;
  started_ = true;
  return true;
}

void Program::collect(int timeout_ms) {
  pollfd watched[2];
  nfds_t count = 0;
  for (int fd : {output_end_.reader, error_end_.reader}) {
    if (fd >= 0) watched[count++] = pollfd{fd, POLLIN, 0};
  }
  // With no reader left, the poll on nothing still sleeps for timeout_ms, so the loops that call
  // this do not spin.
  if (count > 0) {
    ::poll(watched, count, timeout_ms);
  } else if (timeout_ms > 0) {
    ::poll(nullptr, 0, timeout_ms);
  }
  // A pipe at its end is closed, so that polling it does not return at once ever after.
  if (output_end_.reader >= 0 && !drain(output_end_.reader, output_) && !terminal_) {
    // A terminal's master is kept because type() writes to the same descriptor.
    close_fd(output_end_.reader);
  }
  if (error_end_.reader >= 0 && !drain(error_end_.reader, error_)) close_fd(error_end_.reader);
}

// True means that no child is left to wait for, even if none was ever started; false means it is
// still running or waitpid failed. Without `wait` the call returns at once.
bool Program::reap(bool wait) {
  if (!running_) return true;
  int wait_status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &wait_status, wait ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result != pid_) return false;
  // From here the system may give the pid to another process, so this flag is what keeps
  // kill_program() and send_signal() from using it again.
  running_ = false;
  if (WIFEXITED(wait_status)) {
    end_ = Outcome::End::kExited;
    status_ = WEXITSTATUS(wait_status);
  } else {
    end_ = Outcome::End::kKilledBySignal;
    status_ = WTERMSIG(wait_status);
  }
  return true;
}

void Program::kill_program() {
  if (!running_) return;
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this blocking wait is for a child already bound to
  // end; it also avoids leaving a zombie.
  reap(true);
}

bool Program::running() {
  collect(0);
  return !reap(false);
}

void Program::type(std::string_view bytes) {
  if (input_.writer < 0) {
    ADD_FAILURE() << "the program's standard input is not a pipe or a terminal";
    return;
  }
  // The bound covers the whole call and is not renewed when some bytes are taken.
  const Clock::time_point deadline = Clock::now() + wait_bound();
  while (!bytes.empty()) {
    ssize_t count = ::write(input_.writer, bytes.data(), bytes.size());
    if (count > 0) {
      // A write may take only a part: if 4 of 10 bytes go in, the next round offers the other 6.
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      ADD_FAILURE() << system_error("writing the program's input");
      return;
    }
    // Full: the program has not taken the earlier bytes yet, or never will.
    if (reap(false)) return;
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the program took no input for " << wait_bound().count() << " s; "
                    << bytes.size() << " bytes not given";
      return;
    }
    pollfd writable{input_.writer, POLLOUT, 0};
    ::poll(&writable, 1, 10);
    // Output has to be drained here too: a program blocked on a full output pipe would never get
    // back to reading its input, and both sides would wait until the deadline.
    collect(0);
  }
}

void Program::end_input() {
  if (terminal_ || input_.writer < 0) {
    ADD_FAILURE() << "the program's standard input is not a pipe";
    return;
  }
  close_fd(input_.writer);
}

::testing::AssertionResult Program::wait_until_reading() {
  if (!started_ || input_.probe < 0) {
    return ::testing::AssertionFailure()
           << "no running program with pipe or terminal input " << problem_;
  }
  const std::string syscall_path = "/proc/" + std::to_string(pid_) + "/syscall";
  const Clock::time_point deadline = Clock::now() + wait_bound();
  std::string last_seen;
  while (Clock::now() <= deadline) {
    collect(0);
    if (reap(false)) {
      return ::testing::AssertionFailure()
             << "expected the program to wait for input, but it " << finish().describe();
    }
    std::ifstream file(syscall_path);
    std::getline(file, last_seen);
    // Seeing the read is not enough, since the program may not have woken yet for bytes just
    // typed. After "2 20\n" goes into a pipe, 5 unread bytes mean that it still has work to do, so
    // the loop looks again.
    int unread = 0;
    if (is_read_of_standard_input(last_seen) && ::ioctl(input_.probe, FIONREAD, &unread) == 0 &&
        unread == 0) {
      return ::testing::AssertionSuccess();
    }
    collect(5);
  }
  return ::testing::AssertionFailure()
         << "the program did not come to wait for input within " << wait_bound().count()
         << " s (last system call seen: " << last_seen << ")";
}

::testing::AssertionResult Program::wait_for_raw_terminal() {
  if (!started_ || !terminal_) {
    return ::testing::AssertionFailure() << "no running program at a terminal " << problem_;
  }
  const Clock::time_point deadline = Clock::now() + wait_bound();
  termios modes{};
  while (Clock::now() <= deadline) {
    // Terminal modes belong to the device and not to a descriptor, so a change made by the program
    // shows through the probe.
    if (::tcgetattr(input_.probe, &modes) == 0 && (modes.c_lflag & ICANON) == 0) {
      return ::testing::AssertionSuccess();
    }
    if (!running()) {
      return ::testing::AssertionFailure()
             << "expected the terminal in raw mode, but the program " << finish().describe();
    }
    collect(5);
  }
  return ::testing::AssertionFailure()
         << "the terminal was still in line mode after " << wait_bound().count() << " s";
}

::testing::AssertionResult Program::wait_for_output(std::size_t size) {
  // Output sent to a file never passes through output_, so waiting for its size would only run out
  // the bound.
  if (setup_.output != Output::kPipe && setup_.output != Output::kTerminal) {
    return ::testing::AssertionFailure() << "standard output is not a pipe or a terminal";
  }
  const Clock::time_point deadline = Clock::now() + wait_bound();
  while (output_.size() < size) {
    if (!running()) {
      // running() drains before it reaps, so bytes written between the two steps are still unread.
      // If 10 are expected and the last 4 came just before the exit, this call finds them and the
      // wait succeeds.
      collect(0);
      if (output_.size() >= size) break;
      return ::testing::AssertionFailure()
             << "expected " << size << " bytes of output, but the program " << finish().describe();
    }
    if (Clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << "expected " << size << " bytes of output within " << wait_bound().count()
             << " s, but only " << escaped(output_) << " came";
    }
    collect(10);
  }
  return ::testing::AssertionSuccess();
}

std::string Program::output() {
  collect(0);
  // A path is set when output goes to a file, which is read afresh on each call.
  return output_end_.path.empty() ? output_ : read_file(output_end_.path);
}

std::string Program::error() {
  collect(0);
  return error_;
}

// Can be called again after the end: reap() then returns true at once and the same end and status
// are reported.
Outcome Program::finish() {
  Outcome outcome;
  const Clock::time_point deadline = Clock::now() + wait_bound();
  while (!reap(false)) {
    if (Clock::now() > deadline) {
      kill_program();
      // Must follow kill_program(), whose reap() records the death by SIGKILL in end_; the
      // time-out replaces it.
      end_ = Outcome::End::kTimedOut;
      break;
    }
    // Draining while waiting lets a program that writes more than a pipe holds run to its end.
    collect(10);
  }
  // The program is gone: whatever it wrote is in the pipes, or in the terminal's buffer, by now.
  collect(0);
  outcome.end = started_ ? end_ : Outcome::End::kNotStarted;
  outcome.status = status_;
  outcome.output = output_end_.path.empty() ? output_ : read_file(output_end_.path);
  outcome.error = error_;
  // Only the outcome's copy loses the emulator's line; error() still returns it.
  if (kRunsUnderEmulator && outcome.end == Outcome::End::kKilledBySignal) {
    drop_emulator_line(outcome.error);
  }
  outcome.problem = problem_;
  return outcome;
}

::testing::AssertionResult Program::send_signal(int signal, Sender sender) {
  // running() reaps a child that has already ended, so no signal goes to a pid that is no longer
  // this run's.
  if (!running()) return ::testing::AssertionFailure() << "no running program to signal";
  int result = 0;
  // The receiver can tell the three apart by si_code: SI_USER, SI_QUEUE and SI_TKILL.
  switch (sender) {
    case Sender::kKill:
      result = ::kill(pid_, signal);
      break;
    case Sender::kQueue:
      result = ::sigqueue(pid_, signal, sigval{});
      break;
    case Sender::kThreadKill:
      // The main thread's id equals the process id, so pid_ serves as both thread group and
      // thread.
      result = static_cast<int>(::syscall(SYS_tgkill, pid_, pid_, signal));
      break;
  }
  if (result != 0) return ::testing::AssertionFailure() << system_error("sending a signal");
  return ::testing::AssertionSuccess();
}

namespace {

Outcome run_once(Setup setup) {
  const bool piped = setup.input == Input::kPipe;
  // The bytes are taken out before the setup is moved into the program, because pipe input is
  // typed after the start.
  std::string bytes = piped ? std::exchange(setup.input_bytes, {}) : std::string();
  Program program(std::move(setup));
  if (piped) {
    program.type(bytes);
    program.end_input();
  }
  return program.finish();
}

// The program itself always writes something to a standard error pipe when it fails: a run that
// failed in silence never got as far as the program.
bool loader_failed(const Setup& setup, const Outcome& outcome) {
  // A silent exit with status 0 does not count as a failure here, and neither does a death by a
  // signal.
  const bool failed = outcome.end == Outcome::End::kTimedOut ||
                      (outcome.end == Outcome::End::kExited && outcome.status != 0);
  // Without a pipe on standard error, an empty error text would prove nothing, so such a run is
  // not retried.
  return failed && setup.error == ErrorOutput::kPipe && outcome.output.empty() &&
         outcome.error.empty();
}

}  // namespace

Outcome run(const Setup& setup) {
  Outcome outcome = run_once(setup);
  if (!program_under_test().windows) return outcome;
  // With kLoaderRetries at 2 there are at most three runs, and the last outcome is returned even
  // if it failed in silence too. Each run gets its own copy of the setup, so the input bytes that
  // run_once() takes out are there again.
  for (int retry = 0; retry < kLoaderRetries && loader_failed(setup, outcome); ++retry) {
    note_loader_retry(outcome.describe());
    outcome = run_once(setup);
  }
  return outcome;
}

}  // namespace mixcalc::e2e
