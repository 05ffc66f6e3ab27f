/*
 * Makes the descriptor that a run will read as standard input, and for a pipe also the ends that
 * the test keeps. Each one is opened close-on-exec, so the program does not inherit the writing
 * end by accident; if it did, it would never see the end of its input.
 */
#include "program_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "descriptors.h"

namespace mixcalc::e2e {

bool open_input(Input input, const std::string& bytes, const std::string& directory,
                InputEnds& ends, std::string& problem) {
  switch (input) {
    case Input::kFile: {
      std::string path = directory + "/input";
      std::ofstream file(path, std::ios::binary);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Closed before the check, so that a failure to flush the last bytes is noticed too.
      file.close();
      if (!file) {
        problem = "cannot write " + path;
        return false;
      }
      ends.child = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    }
    case Input::kPipe: {
      int pipe_ends[2];
      if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        problem = system_error("pipe2");
        return false;
      }
      ends.child = pipe_ends[0];
      // The same descriptor as child, not a duplicate: closing either one closes both.
      ends.probe = pipe_ends[0];
      ends.writer = pipe_ends[1];
      // A full pipe then makes a write fail with EAGAIN instead of blocking the test. The
      // program's reading end stays blocking.
      set_nonblocking(ends.writer);
      break;
    }
    case Input::kClosed:
      // Returns early because the check below would take the untouched -1 for a failed open.
      return true;
    case Input::kDirectory:
      ends.child = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      break;
    case Input::kDevNull:
      ends.child = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      break;
    case Input::kTerminal:
      return true;
  }
  if (ends.child < 0) {
    problem = system_error("opening standard input");
    return false;
  }
  return true;
}

}  // namespace mixcalc::e2e
