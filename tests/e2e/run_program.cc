#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace mixcalc::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what `fd` has now; false once it is at its end (or gone).
bool drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      into.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: nothing more for now. EIO is how a terminal master says that no slave is left.
      return count < 0 && errno == EAGAIN;
    }
  }
}

// The system calls in which a program sleeps while it waits for input from descriptor 0.
bool is_read_of_standard_input(const std::string& syscall_line) {
  std::istringstream fields(syscall_line);
  std::string number;
  std::string first_argument;
  if (!(fields >> number >> first_argument)) return false;  // "running" has one field
  char* end = nullptr;
  long call = std::strtol(number.c_str(), &end, 10);
  if (*end != '\0') return false;
  bool reads = call == SYS_read || call == SYS_readv || call == SYS_pread64 || call == SYS_preadv;
  return reads && std::strtoul(first_argument.c_str(), nullptr, 16) == 0;
}

std::string signal_name(int number) {
  const char* abbreviation = ::sigabbrev_np(number);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : std::string("unknown");
}

}  // namespace

std::string escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (unsigned char byte : bytes) {
    switch (byte) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          text += static_cast<char>(byte);
        } else {
          text += "\\x";
          text += kHex[byte >> 4];
          text += kHex[byte & 0xF];
        }
    }
  }
  return text + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t same = 0;
  while (same < actual.size() && same < expected.size() && actual[same] == expected[same]) ++same;
  return ::testing::AssertionFailure() << "the bytes differ from offset " << same << "\n  got      "
                                       << escaped(actual) << "\n  expected " << escaped(expected);
}

std::string Outcome::describe() const {
  std::string text;
  switch (end) {
    case End::kExited:
      text = "exited with code " + std::to_string(status);
      break;
    case End::kKilledBySignal:
      text = "was killed by signal " + std::to_string(status) + " (" + signal_name(status) + ")";
      break;
    case End::kTimedOut:
      text = "did not end within " + std::to_string(kWaitBound.count()) + " s and was killed";
      break;
    case End::kNotStarted:
      text = "could not be run";
      break;
  }
  if (!problem.empty()) text += " [" + problem + "]";
  return text + "\n  standard output: " + escaped(output) + "\n  standard error: " + escaped(error);
}

::testing::AssertionResult exited_with(const Outcome& outcome, int exit_code) {
  if (outcome.end == Outcome::End::kExited && outcome.status == exit_code &&
      outcome.problem.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected exit code " << exit_code << ", but the program " << outcome.describe();
}

Program::Program(Setup setup) : setup_(std::move(setup)) {
  if (!start()) {
    kill_program();
    end_ = Outcome::End::kNotStarted;
  }
}

Program::~Program() {
  kill_program();
  close_fd(input_writer_);
  close_fd(input_probe_);
  if (!terminal_) close_fd(output_reader_);
  output_reader_ = -1;
  close_fd(error_reader_);
  if (!directory_.empty()) {
    ::unlink((directory_ + "/input").c_str());
    ::unlink((directory_ + "/output").c_str());
    ::rmdir(directory_.c_str());
  }
}

bool Program::start() {
  std::string pattern = ::testing::TempDir() + "mixcalc-e2e.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = system_error("mkdtemp");
    return false;
  }
  directory_ = pattern;

  // The descriptors that become the program's 0, 1 and 2; -1 leaves one closed. The parent's
  // copies are closed after the start, except those kept as a probe.
  int child_input = -1;
  int child_output = -1;
  int child_error = -1;
  int slave = -1;

  if (setup_.input == Input::kTerminal || setup_.output == Output::kTerminal) {
    if (setup_.input != Input::kTerminal || setup_.output != Output::kTerminal) {
      problem_ = "a terminal must be both standard input and standard output";
      return false;
    }
    int master = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
      problem_ = system_error("openpty");
      return false;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // No echo and no output processing, so the master sees exactly the program's bytes; line
    // editing stays on, as a user has it, so a read returns a whole typed line.
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &modes);
    set_nonblocking(master);
    terminal_ = true;
    input_writer_ = master;
    output_reader_ = master;
    input_probe_ = slave;
    child_input = slave;
    child_output = slave;
  }

  switch (setup_.input) {
    case Input::kFile: {
      std::string path = directory_ + "/input";
      std::ofstream file(path, std::ios::binary);
      file.write(setup_.input_bytes.data(),
                 static_cast<std::streamsize>(setup_.input_bytes.size()));
      file.close();
      if (!file) {
        problem_ = "cannot write " + path;
        return false;
      }
      child_input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    }
    case Input::kPipe: {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        problem_ = system_error("pipe2");
        return false;
      }
      child_input = ends[0];
      input_probe_ = ends[0];
      input_writer_ = ends[1];
      set_nonblocking(input_writer_);
      break;
    }
    case Input::kClosed:
      break;
    case Input::kDirectory:
      child_input = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      break;
    case Input::kDevNull:
      child_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
    case Input::kTerminal:
      break;
  }
  if (setup_.input != Input::kClosed && child_input < 0) {
    problem_ = system_error("opening standard input");
    return false;
  }

  switch (setup_.output) {
    case Output::kPipe:
    case Output::kGoneReader: {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        problem_ = system_error("pipe2");
        return false;
      }
      child_output = ends[1];
      if (setup_.output == Output::kGoneReader) {
        ::close(ends[0]);
      } else {
        output_reader_ = ends[0];
        set_nonblocking(output_reader_);
      }
      break;
    }
    case Output::kFile:
      output_path_ = directory_ + "/output";
      child_output = ::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      break;
    case Output::kClosed:
      break;
    case Output::kDevNull:
      child_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kDevFull:
      child_output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kTerminal:
      break;
  }
  if (setup_.output != Output::kClosed && child_output < 0) {
    problem_ = system_error("opening standard output");
    return false;
  }

  if (setup_.error == ErrorOutput::kPipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      problem_ = system_error("pipe2");
      return false;
    }
    child_error = ends[1];
    error_reader_ = ends[0];
    set_nonblocking(error_reader_);
  }

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int exec_report[2];
  if (::pipe2(exec_report, O_CLOEXEC) != 0) {
    problem_ = system_error("pipe2");
    return false;
  }

  // Everything the child touches is made before the fork: it may only make async-signal-safe calls.
  std::string binary = MIXCALC_BINARY;
  std::vector<char*> arguments{binary.data(), nullptr};
  std::vector<char*> variables;
  for (std::string& entry : setup_.environment) variables.push_back(entry.data());
  variables.push_back(nullptr);
  const int sources[3] = {child_input, child_output, child_error};

  pid_ = ::fork();
  if (pid_ < 0) {
    problem_ = system_error("fork");
    return false;
  }
  if (pid_ > 0) running_ = true;
  if (pid_ == 0) {
    // The program gets the signal actions a shell would give it, whatever this test process set:
    // a reader that goes away must be the program's own business.
    for (int number = 1; number < NSIG; ++number) {
      if (number != SIGKILL && number != SIGSTOP) ::signal(number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (terminal_) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
    }
    // Lift every source above 2 first, so that placing one cannot overwrite another.
    int lifted[3];
    for (int target = 0; target < 3; ++target) {
      lifted[target] = sources[target] >= 0 ? ::fcntl(sources[target], F_DUPFD_CLOEXEC, 10) : -1;
    }
    int report = ::fcntl(exec_report[1], F_DUPFD_CLOEXEC, 10);
    for (int target = 0; target < 3; ++target) {
      if (lifted[target] >= 0) {
        ::dup2(lifted[target], target);
      } else {
        ::close(target);
      }
    }
    ::close_range(3, static_cast<unsigned>(report) - 1, 0);
    ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
    ::execve(arguments[0], arguments.data(), variables.data());
    int error = errno;
    [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
  }

  ::close(exec_report[1]);
  if (child_input >= 0 && child_input != input_probe_) ::close(child_input);
  if (child_output >= 0 && child_output != input_probe_) ::close(child_output);
  if (child_error >= 0) ::close(child_error);

  int exec_error = 0;
  ssize_t count;
  do {
    count = ::read(exec_report[0], &exec_error, sizeof exec_error);
  } while (count < 0 && errno == EINTR);
  ::close(exec_report[0]);
  if (count == static_cast<ssize_t>(sizeof exec_error)) {
    problem_ = std::string("cannot execute ") + binary + ": " + std::strerror(exec_error);
    return false;
  }
  started_ = true;
  return true;
}

void Program::collect(int timeout_ms) {
  pollfd watched[2];
  nfds_t count = 0;
  for (int fd : {output_reader_, error_reader_}) {
    if (fd >= 0) watched[count++] = pollfd{fd, POLLIN, 0};
  }
  if (count > 0) {
    ::poll(watched, count, timeout_ms);
  } else if (timeout_ms > 0) {
    ::poll(nullptr, 0, timeout_ms);
  }
  // A pipe at its end is closed, so that polling it does not return at once ever after.
  if (output_reader_ >= 0 && !drain(output_reader_, output_) && !terminal_) {
    close_fd(output_reader_);
  }
  if (error_reader_ >= 0 && !drain(error_reader_, error_)) close_fd(error_reader_);
}

bool Program::reap(bool wait) {
  if (!running_) return true;
  int wait_status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &wait_status, wait ? 0 : WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result != pid_) return false;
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
  reap(true);
}

bool Program::running() {
  collect(0);
  return !reap(false);
}

void Program::type(std::string_view bytes) {
  if (input_writer_ < 0) {
    ADD_FAILURE() << "the program's standard input is not a pipe or a terminal";
    return;
  }
  const Clock::time_point deadline = Clock::now() + kWaitBound;
  while (!bytes.empty()) {
    ssize_t count = ::write(input_writer_, bytes.data(), bytes.size());
    if (count > 0) {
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
      ADD_FAILURE() << "the program took no input for " << kWaitBound.count() << " s; "
                    << bytes.size() << " bytes not given";
      return;
    }
    pollfd writable{input_writer_, POLLOUT, 0};
    ::poll(&writable, 1, 10);
    collect(0);
  }
}

void Program::end_input() {
  if (terminal_ || input_writer_ < 0) {
    ADD_FAILURE() << "the program's standard input is not a pipe";
    return;
  }
  close_fd(input_writer_);
}

::testing::AssertionResult Program::wait_until_reading() {
  if (!started_ || input_probe_ < 0) {
    return ::testing::AssertionFailure()
           << "no running program with pipe or terminal input " << problem_;
  }
  const std::string syscall_path = "/proc/" + std::to_string(pid_) + "/syscall";
  const Clock::time_point deadline = Clock::now() + kWaitBound;
  std::string last_seen;
  while (Clock::now() <= deadline) {
    collect(0);
    if (reap(false)) {
      return ::testing::AssertionFailure()
             << "expected the program to wait for input, but it " << finish().describe();
    }
    std::ifstream file(syscall_path);
    std::getline(file, last_seen);
    int unread = 0;
    if (is_read_of_standard_input(last_seen) && ::ioctl(input_probe_, FIONREAD, &unread) == 0 &&
        unread == 0) {
      return ::testing::AssertionSuccess();
    }
    collect(5);
  }
  return ::testing::AssertionFailure()
         << "the program did not come to wait for input within " << kWaitBound.count()
         << " s (last system call seen: " << last_seen << ")";
}

::testing::AssertionResult Program::wait_for_output(std::size_t size) {
  if (setup_.output != Output::kPipe && setup_.output != Output::kTerminal) {
    return ::testing::AssertionFailure() << "standard output is not a pipe or a terminal";
  }
  const Clock::time_point deadline = Clock::now() + kWaitBound;
  while (output_.size() < size) {
    if (!running()) {
      collect(0);
      if (output_.size() >= size) break;
      return ::testing::AssertionFailure()
             << "expected " << size << " bytes of output, but the program " << finish().describe();
    }
    if (Clock::now() > deadline) {
      return ::testing::AssertionFailure()
             << "expected " << size << " bytes of output within " << kWaitBound.count()
             << " s, but only " << escaped(output_) << " came";
    }
    collect(10);
  }
  return ::testing::AssertionSuccess();
}

std::string Program::read_file(const std::string& path) const {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Program::output() {
  collect(0);
  return output_path_.empty() ? output_ : read_file(output_path_);
}

std::string Program::error() {
  collect(0);
  return error_;
}

Outcome Program::finish() {
  Outcome outcome;
  const Clock::time_point deadline = Clock::now() + kWaitBound;
  while (!reap(false)) {
    if (Clock::now() > deadline) {
      kill_program();
      end_ = Outcome::End::kTimedOut;
      break;
    }
    collect(10);
  }
  // The program is gone: whatever it wrote is in the pipes, or in the terminal's buffer, by now.
  collect(0);
  outcome.end = started_ ? end_ : Outcome::End::kNotStarted;
  outcome.status = status_;
  outcome.output = output_path_.empty() ? output_ : read_file(output_path_);
  outcome.error = error_;
  outcome.problem = problem_;
  return outcome;
}

Outcome run(Setup setup) {
  const bool piped = setup.input == Input::kPipe;
  std::string bytes = piped ? std::exchange(setup.input_bytes, {}) : std::string();
  Program program(std::move(setup));
  if (piped) {
    program.type(bytes);
    program.end_input();
  }
  return program.finish();
}

}  // namespace mixcalc::e2e
