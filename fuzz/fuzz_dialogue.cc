// The whole run over arbitrary standard input, in process against the scripted platform: it ends
// either with exit code 0 and the answer line last, or with exit code 1 and exactly one report.
//
// Input: the size of each scripted read and the kind of standard output (taken from the end),
// then the bytes of standard input.
#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "dialogue/dialogue_texts.h"
#include "dialogue/mixing_dialogue.h"
#include "errors/error_termination.h"
#include "fuzz/byte_provider.h"
#include "platform/arithmetic_signal.h"
#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"
#include "tests/support/scripted_platform.h"

namespace {

namespace testing = mixcalc::testing;
namespace platform = mixcalc::platform;

const std::string kFirstPrompt = mixcalc::dialogue::kFirstPrompt;
const std::string kSecondPrompt = mixcalc::dialogue::kSecondPrompt;

// A figure as the answer line shows it at width 0 and precision 2.
constexpr char kFigure[] = R"((-?[0-9]+\.[0-9]{2}|[ -][0-9]\.[0-9]E[+-][0-9]{4}|[+-]Inf|Nan))";

// The x87 trap of the process, brought back to the harness: the real platform would hand it to
// the fault handler on the signal's own stack; here the report is made in normal context, where
// the scripted platform can record it and end the run with an exception.
sigjmp_buf trap_return;
volatile sig_atomic_t trap_armed = 0;
volatile std::uint32_t trap_code = 0;
volatile std::uintptr_t trap_address = 0;

void on_floating_point_trap(int, siginfo_t* info, void*) {
  if (trap_armed == 0) {
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
    return;
  }
  // The dialogue's arithmetic never fills the x87 register stack.
  trap_code = platform::fault_code_of_arithmetic_signal(info->si_code, false);
  trap_address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  siglongjmp(trap_return, 1);
}

[[noreturn]] void fail(const char* what, const std::string& input, int exit_code) {
  const testing::ScriptedState& state = testing::scripted_platform();
  std::fprintf(stderr, "fuzz_dialogue: %s; exit code %d\ninput:", what, exit_code);
  for (const char c : input) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\nstdout: %s\nstderr: %s\n", testing::joined_output().c_str(),
               state.error_bytes.c_str());
  std::abort();
}

// Runs the program to its end; returns its exit code.
int run_program_once() {
  struct sigaction action = {};
  struct sigaction saved = {};
  action.sa_sigaction = on_floating_point_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &saved);

  int exit_code = -1;
  try {
    if (sigsetjmp(trap_return, 1) == 0) {
      trap_armed = 1;
      mixcalc::dialogue::run_program();
    }
    // Back from a trap: the handler is disarmed so that a fault while reporting is not
    // mistaken for the dialogue's.
    trap_armed = 0;
    // Only the floating-point faults of the mixing formula and of storing a figure can come.
    if (trap_code != platform::kFaultFloatInvalidOperation &&
        trap_code != platform::kFaultFloatDivideByZero &&
        trap_code != platform::kFaultFloatOverflow) {
      std::abort();
    }
    platform::FaultRecord record{};
    record.code = trap_code;
    record.address = trap_address;
    mixcalc::errors::handle_fault(record);
  } catch (const testing::ScriptedExit& exit) {
    exit_code = exit.exit_code;
  }
  trap_armed = 0;
  sigaction(SIGFPE, &saved, nullptr);
  testing::restore_float_unit();
  return exit_code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mixcalc::fuzzing::ByteProvider provider(data, size);
  const auto read_size = provider.take_integer_in_range<std::size_t>(1, 160);
  const bool console_output = provider.take_bool();
  const std::string input = provider.take_rest();

  testing::reset_scripted_platform();
  mixcalc::console::standard_input() = mixcalc::console::InputStream{};
  mixcalc::console::standard_output() = mixcalc::console::OutputStream{};
  mixcalc::console::take_io_status();
  testing::ScriptedState& state = testing::scripted_platform();
  if (console_output) state.output_kind = platform::DeviceKind::kCharacter;
  for (std::size_t at = 0; at < input.size(); at += read_size) {
    state.reads.push_back({input.substr(at, read_size)});
  }

  const int exit_code = run_program_once();
  const std::string out = testing::joined_output();
  const std::string& err = state.error_bytes;

  static const std::regex answer_line(std::string(mixcalc::dialogue::kVolumeLabel) + kFigure +
                                      mixcalc::dialogue::kTemperatureLabel + kFigure + "\r\n");
  // The scripted platform knows no module, so the address field is the fault's own address less
  // 0x1000: more than eight digits where the program's code lies above 4 GiB (on mips64el).
  static const std::regex report(
      R"(Exception E[A-Za-z]+ in module [^ ]+ at [0-9A-F]{8,}\.\r\n.*\r\n\r\n)");
  if (exit_code == 0) {
    if (!err.empty()) fail("a normal end with a report", input, exit_code);
    const std::string prompts = kFirstPrompt + kSecondPrompt;
    if (out.compare(0, prompts.size(), prompts) != 0 ||
        !std::regex_match(out.substr(std::min(prompts.size(), out.size())), answer_line)) {
      fail("a normal end without the prompts and the answer line", input, exit_code);
    }
  } else if (exit_code == 1) {
    if (!std::regex_match(err, report)) fail("no single report", input, exit_code);
    if (out != kFirstPrompt && out != kFirstPrompt + kSecondPrompt) {
      fail("a report after output other than the prompts", input, exit_code);
    }
  } else {
    fail("an exit code other than 0 and 1", input, exit_code);
  }
  if (mixcalc::console::peek_io_status() != 0) {
    fail("a status left pending at the end", input, exit_code);
  }
  return 0;
}
