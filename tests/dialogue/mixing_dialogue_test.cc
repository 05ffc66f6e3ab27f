// The whole run against the scripted platform: what reaches each device, write by write.
#include "dialogue/mixing_dialogue.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "errors/error_termination.h"
#include "tests/e2e/expected_texts.h"
#include "tests/support/float_test_support.h"
#include "tests/support/report_text.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::dialogue {
namespace {

using platform::DeviceKind;
using testing::scripted_platform;
using Writes = std::vector<std::string>;

const std::string kFirstPrompt(e2e::kFirstPrompt);
const std::string kSecondPrompt(e2e::kSecondPrompt);

// A fresh platform, streams and status for one run, and the run's set-up undone after it.
class FreshRun {
 public:
  FreshRun() {
    testing::reset_scripted_platform();
    console::take_io_status();
    console::standard_input() = console::InputStream{};
    console::standard_output() = console::OutputStream{};
  }
  ~FreshRun() {
    errors::tear_down_error_handling();
    testing::restore_float_unit();
  }
  FreshRun(const FreshRun&) = delete;
  FreshRun& operator=(const FreshRun&) = delete;
};

class MixingDialogueTest : public ::testing::Test {
 protected:
  FreshRun fresh_run_;

  // Runs the program on `input`; returns its exit code.
  int run(const std::string& input) {
    scripted_platform().reads = {{input}};
    try {
      run_program();
    } catch (const testing::ScriptedExit& exit) {
      return exit.exit_code;
    }
    ADD_FAILURE() << "the program returned";
    return -1;
  }
  const Writes& writes() { return scripted_platform().output_writes; }

  // Standard error holds one report of an input/output fault that a check raised: the check's
  // address lies in no scripted module.
  static ::testing::AssertionResult is_check_report(const char* message_line) {
    return testing::is_report(scripted_platform().error_bytes, "EInOutError", message_line,
                              "mixcalc", testing::kAnyAddressWidth);
  }
};

TEST_F(MixingDialogueTest, OnAConsoleEachStatementIsWrittenOutAtItsEnd) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  EXPECT_EQ(run("2 20\r\n3 70\r\n\r\n"), 0);
  EXPECT_EQ(writes(), (Writes{kFirstPrompt, kSecondPrompt, "v= 5.00; t= 50.00\r\n"}));
  EXPECT_EQ(scripted_platform().code_pages_set, (std::vector<std::uint32_t>{1251, 1251}));
  EXPECT_EQ(scripted_platform().error_bytes, "");
}

TEST_F(MixingDialogueTest, OnAFileEverythingIsWrittenOutAtTheEnd) {
  EXPECT_EQ(run("2\n20\n3 70 99 99\n"), 0);
  EXPECT_EQ(writes(), Writes{kFirstPrompt + kSecondPrompt + "v= 5.00; t= 50.00\r\n"});
}

TEST_F(MixingDialogueTest, ALongAnswerLineFillsTheBufferDuringItsStatement) {
  // 3e20 + 1e20 = 4e20 and a 24-digit temperature make a 58-byte answer line: 140 bytes in all.
  EXPECT_EQ(run("3e20 1e22\n1e20 1e22\n\n"), 0);
  const std::string answer = "v= 400000000000000000000.00; t= 10000000000000000000000.00\r\n";
  const std::string all = kFirstPrompt + kSecondPrompt + answer;
  EXPECT_EQ(writes(), (Writes{all.substr(0, 128), all.substr(128)}));
}

TEST_F(MixingDialogueTest, AFailedFirstPromptEndsTheRunAfterItsStatement) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  scripted_platform().output_write_errors = {28};
  EXPECT_EQ(run("2 20\n3 70\n\n"), 1);
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(is_check_report("I/O error 28."));
  EXPECT_EQ(scripted_platform().read_calls, 0);
}

TEST_F(MixingDialogueTest, AFailedFinalWriteOutIsReported) {
  scripted_platform().output_write_errors = {32};
  EXPECT_EQ(run("2 20\n3 70\n\n"), 1);
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(is_check_report("I/O error 32."));
}

TEST_F(MixingDialogueTest, AFailedWriteOutInTheAnswerLineIsFoundAfterTheWholeLine) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  scripted_platform().output_write_errors = {0, 0, 5};
  EXPECT_EQ(run("2 20\n3 70\n\n"), 1);
  EXPECT_EQ(writes(), (Writes{kFirstPrompt, kSecondPrompt}));
  EXPECT_TRUE(is_check_report("File access denied."));
}

TEST_F(MixingDialogueTest, ABadFigureIsFoundAfterTheWholeReadStatement) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  EXPECT_EQ(run("2,5\n20\n"), 1);
  EXPECT_EQ(writes(), Writes{kFirstPrompt});
  EXPECT_TRUE(is_check_report("Invalid numeric input."));
  // The read statement went on to its second figure and its line skip: all input was taken.
  EXPECT_EQ(console::standard_input().take_byte(), console::InputStream::kEndOfInput);
}

// Each statement's own check reports its fault, so a fault at each statement is reported at a
// place of its own: the report's address field tells them apart. A check left out would let its
// fault be reported by the next one, at that one's place.
TEST_F(MixingDialogueTest, EachStatementIsCheckedAtItsOwnPlace) {
  const std::string whole_input = "2 20\n3 70\n\n";
  struct Row {
    const char* name;
    DeviceKind output_kind;
    std::deque<testing::ScriptedRead> reads;
    std::deque<std::int32_t> write_errors;
  };
  const Row kRows[] = {
      {"first prompt", DeviceKind::kCharacter, {{whole_input}}, {28}},
      {"first read", DeviceKind::kCharacter, {{"", 5}}, {}},
      {"second prompt", DeviceKind::kCharacter, {{whole_input}}, {0, 28}},
      {"second read", DeviceKind::kCharacter, {{"2 20\n"}, {"", 5}}, {}},
      {"answer line", DeviceKind::kCharacter, {{whole_input}}, {0, 0, 28}},
      {"last line skip", DeviceKind::kCharacter, {{"2 20\n3 70\n"}, {"", 5}}, {}},
      {"final flush", DeviceKind::kDisk, {{whole_input}}, {28}},
  };
  // The property lies across the rows (no two places alike), so they run in one test, each on a
  // fresh state of its own.
  std::vector<std::string> places;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const FreshRun fresh_run;
    scripted_platform().output_kind = row.output_kind;
    scripted_platform().output_write_errors = row.write_errors;
    scripted_platform().reads = row.reads;
    int exit_code = -1;
    try {
      run_program();
    } catch (const testing::ScriptedExit& exit) {
      exit_code = exit.exit_code;
    }
    EXPECT_EQ(exit_code, 1);
    const std::string& report = scripted_platform().error_bytes;
    const std::size_t at = report.find(" at ");
    const std::size_t end = report.find(".\r\n");
    ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << report;
    const std::string place = report.substr(at + 4, end - at - 4);
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_NE(place, places[i]) << "reported at the place of " << kRows[i].name;
    }
    places.push_back(place);
  }
}

TEST_F(MixingDialogueTest, NoStandardOutputIsReportedAs105) {
  scripted_platform().output_bind_failures = 1000;
  EXPECT_EQ(run("2 20\n3 70\n\n"), 1);
  EXPECT_TRUE(is_check_report("I/O error 105."));
}

}  // namespace
}  // namespace mixcalc::dialogue
