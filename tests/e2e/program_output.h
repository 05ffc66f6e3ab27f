// The program's standard output and standard error, made before it starts and read as it runs.
#ifndef MIXCALC_TESTS_E2E_PROGRAM_OUTPUT_H_
#define MIXCALC_TESTS_E2E_PROGRAM_OUTPUT_H_

#include <string>

#include "handle_kinds.h"

namespace mixcalc::e2e {

struct OutputEnds {
  int child = -1;      // becomes the program's descriptor; -1 leaves it closed
  int reader = -1;     // pipe or terminal: the test's end, non-blocking
  std::string path{};  // a regular file: where to read it back
};

// Opens what `output` names; a file lives in `directory`. A terminal is opened with the input
// (open_pseudo_terminal), so here it is left as it is. Returns false with `problem` set when
// something cannot be made.
bool open_output(Output output, const std::string& directory, OutputEnds& ends,
                 std::string& problem);
bool open_error(ErrorOutput error, OutputEnds& ends, std::string& problem);

// Appends what `fd` has now to `into`; false once it is at its end (or gone).
bool drain(int fd, std::string& into);

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PROGRAM_OUTPUT_H_
