// Needs glibc 2.32: sigabbrev_np.
#include <string.h>

#include "run_program.h"

namespace mixcalc::e2e {
namespace {

// The library's abbreviation lacks the prefix: signal 11 gives "SEGV", returned as "SIGSEGV". A
// number it does not know gives null, which must not reach the std::string concatenation.
std::string signal_name(int number) {
  const char* abbreviation = ::sigabbrev_np(number);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : std::string("unknown");
}

}  // namespace

// The text completes a sentence that ends in "but the program", as in exited_with, so each case
// begins with a verb.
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
      text = "did not end within " + std::to_string(wait_bound().count()) + " s and was killed";
      break;
    case End::kNotStarted:
      text = "could not be run";
      break;
  }
  if (!problem.empty()) text += " [" + problem + "]";
  return text + "\n  standard output: " + escaped(output) + "\n  standard error: " + escaped(error);
}

::testing::AssertionResult exited_with(const Outcome& outcome, int exit_code) {
  // The right exit code is not enough: a run that also recorded a problem fails here, and
  // describe() shows that problem in brackets.
  if (outcome.end == Outcome::End::kExited && outcome.status == exit_code &&
      outcome.problem.empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected exit code " << exit_code << ", but the program " << outcome.describe();
}

}  // namespace mixcalc::e2e
