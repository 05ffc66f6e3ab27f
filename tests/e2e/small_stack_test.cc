// Runs under a small stack limit. A fault of either arithmetic unit, and an input/output fault, is
// reported from the same reserve stack as a trapped one, so the report does not depend on what
// the program's own stack has left: the x87 build and the software unit's give the same report.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <ostream>
#include <string>
#include <string_view>

#include "expected_texts.h"
#include "program_under_test.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

struct SmallStackRun {
  const char* name;
  rlim_t limit_kib;
  std::string input;
  std::string expected_output;
  std::string_view error_class;
  std::string_view message_line;
};

void PrintTo(const SmallStackRun& row, std::ostream* out) { *out << row.name; }

class SmallStackTest : public ::testing::TestWithParam<SmallStackRun> {
 protected:
  void SetUp() override {
    if (program_under_test().windows) GTEST_SKIP() << "a Linux stack limit";
    if (kRunsUnderEmulator) {
      GTEST_SKIP() << "the emulator gives the program a stack of its own, whatever the limit";
    }
#if defined(MIXCALC_E2E_PROGRAM_SANITIZED)
    GTEST_SKIP() << "the sanitizers' runtime needs more stack than these limits leave";
#endif
  }
};

// Below some limit the system cannot start the program at all: it dies by a signal in the C
// library's start-up, before main and its fault handlers (measured on i686 at 4 KiB). Such a
// limit says nothing about the report; --version, answered before the handlers are installed,
// tells whether the program starts.
bool starts_under(rlim_t limit_kib) {
  SpawnOptions spawn{.limits = {{RLIMIT_STACK, limit_kib * 1024}}, .fixed_layout = true};
  spawn.command = program_under_test().command;
  spawn.command.emplace_back("--version");
  return run({.spawn = spawn}).end != Outcome::End::kKilledBySignal;
}

TEST_P(SmallStackTest, TheFaultIsReportedAsWithAnyStack) {
  const SmallStackRun& row = GetParam();
  if (!starts_under(row.limit_kib)) {
    GTEST_SKIP() << "at " << row.limit_kib << " KiB of stack the program dies before main";
  }
  const Outcome outcome =
      run({.input_bytes = row.input,
           .spawn = {.limits = {{RLIMIT_STACK, row.limit_kib * 1024}}, .fixed_layout = true}});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, row.expected_output));
  EXPECT_TRUE(is_report(outcome.error, row.error_class, row.message_line));
}

const std::string kFirst(kFirstPrompt);

INSTANTIATE_TEST_SUITE_P(
    Rows, SmallStackTest,
    ::testing::Values(SmallStackRun{"division_by_zero_in_8_kib", 8, "1 10\r\n-1 20\r\n\r\n",
                                    both_prompts(), "EZeroDivide",
                                    "Floating point division by zero."},
                      SmallStackRun{"division_by_zero_in_4_kib", 4, "1 10\r\n-1 20\r\n\r\n",
                                    both_prompts(), "EZeroDivide",
                                    "Floating point division by zero."},
                      SmallStackRun{"all_zeros_in_8_kib", 8, "0 0\r\n0 0\r\n\r\n", both_prompts(),
                                    "EInvalidOp", "Invalid floating point operation."},
                      SmallStackRun{"a_figure_too_large_in_8_kib", 8, "1e400 20\r\n", kFirst,
                                    "EOverflow", "Floating point overflow."},
                      SmallStackRun{"a_bad_figure_in_8_kib", 8, "1,5 20\r\n", kFirst, "EInOutError",
                                    "Invalid numeric input."}),
    [](const ::testing::TestParamInfo<SmallStackRun>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace mixcalc::e2e
