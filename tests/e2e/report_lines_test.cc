// The report keeps its two lines whatever the program's file is called: a control byte in the
// name, which only a Linux file name can hold, is written as "?" in the module field, and so is a
// C1 control (U+0080 to U+009F, two bytes in UTF-8), on which some terminals act.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "expected_texts.h"
#include "program_copy.h"
#include "program_under_test.h"
#include "run_program.h"

namespace mixcalc::e2e {
namespace {

struct OddName {
  const char* name;
  std::string file_name;
  std::string module;
};

void PrintTo(const OddName& row, std::ostream* out) { *out << row.name; }

class ReportLinesTest : public ::testing::TestWithParam<OddName> {
 protected:
  void SetUp() override {
    if (program_under_test().windows) GTEST_SKIP() << "Windows file names hold no control bytes";
  }
};

TEST_P(ReportLinesTest, AControlByteInTheNameBecomesAQuestionMark) {
  const OddName& row = GetParam();
  ProgramCopy copy({}, row.file_name);
  ASSERT_EQ(copy.problem(), "");
  const Outcome outcome = run({.input_bytes = "1,5 20\r\n", .spawn = {.command = {copy.path()}}});
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, kFirstPrompt));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "Invalid numeric input.", row.module));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReportLinesTest,
    ::testing::Values(OddName{"line_feed", "mix\ncalc", "mix?calc"},
                      OddName{"carriage_return", "mix\rcalc", "mix?calc"},
                      OddName{"escape_sequence", "\x1B[2Jmixcalc", "?[2Jmixcalc"},
                      OddName{"delete", "mixcalc\x7F", "mixcalc?"},
                      OddName{"c1_controls_beside_other_utf8",
                              "\xC2\x9B"
                              "2Jmix\xC2\x80\xC2\x9F"
                              "calc\xC2\xA0\xC3\xA9",
                              "?2Jmix??calc\xC2\xA0\xC3\xA9"}),
    [](const ::testing::TestParamInfo<OddName>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mixcalc::e2e
