// A stand-in for the platform layer in unit tests and fuzzers: standard input replays scripted
// chunks and failures, standard output and error record every write, and the end of the process
// becomes an exception that the test catches.
#ifndef MIXCALC_TESTS_SUPPORT_SCRIPTED_PLATFORM_H_
#define MIXCALC_TESTS_SUPPORT_SCRIPTED_PLATFORM_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace mixcalc::testing {

// One answer of a read: `bytes` (empty: end of input), or a failure with `error`.
struct ScriptedRead {
  std::string bytes;
  std::int32_t error = 0;
};

// Thrown by exit_process.
struct ScriptedExit {
  int exit_code;
};

// Thrown by raise_fault when no handler is installed.
struct ScriptedFault {
  platform::FaultRecord fault;
};

struct ScriptedState {
  // Standard input: reads answered in turn; once they run out, every read gives end of input.
  std::deque<ScriptedRead> reads;
  int input_bind_failures = 0;  // the first N get_std_handle(kInput) calls fail
  int read_calls = 0;
  std::vector<std::int32_t> read_capacities;   // what each scripted read asked for
  std::vector<std::int32_t> input_given_back;  // every give_back_input on standard input
  // When set, it answers every read of standard input in place of `reads`: a fuzzer's source that
  // allocates nothing.
  platform::ReadResult (*read_source)(std::uint8_t* buffer, std::int32_t capacity) = nullptr;

  // Standard output.
  int output_bind_failures = 0;
  platform::DeviceKind output_kind = platform::DeviceKind::kDisk;
  std::deque<std::int32_t> output_write_errors;  // answers of the next writes (0: success)
  std::vector<std::string> output_writes;        // every write that reached the device
  // Every bind_standard_output: whether it named standard output's handle, and the kind given.
  struct OutputBinding {
    bool standard_output;
    platform::DeviceKind kind;
  };
  std::vector<OutputBinding> output_bindings;
  int output_closes = 0;

  // Standard error.
  bool error_bound = true;
  std::string error_bytes;
  // The x87 control and status words when standard error was first written: the unit as the
  // report found it.
  bool report_began = false;
  std::uint16_t x87_control_at_report = 0;
  std::uint16_t x87_status_at_report = 0;

  std::vector<std::uint32_t> code_pages_set;
  std::string program_path = "/usr/local/bin/mixcalc";
  std::string path_separators = "/";
  platform::FaultHandler handler = nullptr;
};

// The stand-in's state, reset by reset_scripted_platform().
ScriptedState& scripted_platform();
void reset_scripted_platform();

// All bytes written to standard output, joined.
std::string joined_output();

}  // namespace mixcalc::testing

#endif  // MIXCALC_TESTS_SUPPORT_SCRIPTED_PLATFORM_H_
