// The start and the end of every run. A fault ends the run through `end_run` too, with exit code 1,
// after the handler (error_termination.h) has reported it.
#ifndef MIXCALC_ERRORS_RUN_H_
#define MIXCALC_ERRORS_RUN_H_

namespace mixcalc::errors {

// Start-up: puts the top-level fault handler in place, resets the arithmetic unit of figures and
// loads the program's control word, then sets error handling up.
void start_run();

// The shutdown: error handling torn down, standard output closed, the bytes of standard input
// read but not taken given back, the fault handler removed, and the process ended with
// `exit_code`.
[[noreturn]] void end_run(int exit_code);

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_RUN_H_
