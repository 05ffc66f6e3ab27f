// What a run's three standard handles can be.
#ifndef MIXCALC_TESTS_E2E_HANDLE_KINDS_H_
#define MIXCALC_TESTS_E2E_HANDLE_KINDS_H_

namespace mixcalc::e2e {

// What the program's standard input is.
enum class Input {
  kFile,       // a regular file holding Setup::input_bytes
  kPipe,       // a pipe the test writes with type() and closes with end_input()
  kClosed,     // descriptor 0 not open at all
  kDirectory,  // a directory opened for reading: every read fails
  kDevNull,    // /dev/null: input at its end from the start
  kTerminal,   // the slave of a pseudo-terminal (standard output must be kTerminal too)
};

// What the program's standard output is.
enum class Output {
  kPipe,        // a pipe the test drains as the program writes
  kFile,        // a regular file, read back whole
  kClosed,      // descriptor 1 not open at all
  kDevNull,     // /dev/null: a character device that takes everything
  kDevFull,     // /dev/full: a character device whose every write fails with ENOSPC
  kGoneReader,  // a pipe whose reading end was closed before the program started
  kTerminal,    // the slave of a pseudo-terminal
};

// What the program's standard error is.
enum class ErrorOutput { kPipe, kClosed };

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_HANDLE_KINDS_H_
