// The program's standard input, made before it starts.
#ifndef MIXCALC_TESTS_E2E_PROGRAM_INPUT_H_
#define MIXCALC_TESTS_E2E_PROGRAM_INPUT_H_

#include <string>

#include "handle_kinds.h"

namespace mixcalc::e2e {

struct InputEnds {
  int child = -1;   // becomes the program's descriptor 0; -1 leaves it closed
  int writer = -1;  // pipe or terminal: the test's end, non-blocking
  int probe = -1;   // pipe or terminal: the end the program reads, held to see what is left
};

// Opens what `input` names; a file gets `bytes` and lives in `directory`. A terminal is opened
// with the output (open_pseudo_terminal), so here it is left as it is. Returns false with
// `problem` set when something cannot be made.
bool open_input(Input input, const std::string& bytes, const std::string& directory,
                InputEnds& ends, std::string& problem);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PROGRAM_INPUT_H_
