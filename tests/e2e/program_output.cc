/*
 * Makes the descriptors that a run will write to and reads back what arrives. Pipes are collected
 * with drain, which can be called repeatedly while the program runs, and a regular file with
 * read_file through the path kept in OutputEnds. Standard error has just two forms, closed or a
 * pipe with a reader. The descriptors are close-on-exec, so the program does not hold a stray
 * reading end of its own pipes.
 */
#include "program_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "descriptors.h"

namespace mixcalc::e2e {
namespace {

// A pipe whose reading end is the test's (non-blocking) or, for a reader that goes away, no one's.
bool open_pipe(bool keep_reader, OutputEnds& ends, std::string& problem) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    problem = system_error("pipe2");
    return false;
  }
  // With no reader kept, the reading end is closed at once, so the program's first write already
  // finds the pipe broken.
  ends.child = pipe_ends[1];
  if (keep_reader) {
    ends.reader = pipe_ends[0];
    set_nonblocking(ends.reader);
  } else {
    ::close(pipe_ends[0]);
  }
  return true;
}

}  // namespace

bool open_output(Output output, const std::string& directory, OutputEnds& ends,
                 std::string& problem) {
  switch (output) {
    case Output::kPipe:
    case Output::kGoneReader:
      return open_pipe(output == Output::kPipe, ends, problem);
    case Output::kFile:
      // The path is kept because this descriptor is write-only; the content is read back by name.
      ends.path = directory + "/output";
      ends.child = ::open(ends.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      break;
    case Output::kClosed:
      return true;
    case Output::kDevNull:
      ends.child = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kDevFull:
      ends.child = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      break;
    case Output::kTerminal:
      return true;
  }
  if (ends.child < 0) {
    problem = system_error("opening standard output");
    return false;
  }
  return true;
}

bool open_error(ErrorOutput error, OutputEnds& ends, std::string& problem) {
  // For a closed standard error the second operand is skipped, so child stays -1 and the result is
  // still true.
  return error == ErrorOutput::kClosed || open_pipe(true, ends, problem);
}

// Needs a non-blocking descriptor, or the last read would wait for more output. It takes up to
// 4096 bytes at a time until a read gives none. What was gathered before the end stays in the
// string even when the result is false.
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

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace mixcalc::e2e
