// The pseudo-terminal a run uses as its standard input and output.
#ifndef MIXCALC_TESTS_E2E_PSEUDO_TERMINAL_H_
#define MIXCALC_TESTS_E2E_PSEUDO_TERMINAL_H_

#include <string>

namespace mixcalc::e2e {

struct PseudoTerminal {
  int master = -1;  // the test's side: what it types in, what the program's output comes out of
  int slave = -1;   // the program's side
};

// Opens a pseudo-terminal set up as a user's terminal for reading (line editing on, so that a read
// returns a whole typed line) but with no echo and no output processing, so that the master sees
// exactly the program's bytes. Both ends are close-on-exec and the master does not block.
// Returns false with `problem` set when the machine has none to give.
bool open_pseudo_terminal(PseudoTerminal& terminal, std::string& problem);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PSEUDO_TERMINAL_H_
