// The whole run against the scripted platform: what reaches each device, write by write.
#include "dialogue/mixing_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "errors/error_termination.h"
#include "platform/x87.h"
#include "tests/e2e/expected_texts.h"
#include "tests/support/report_text.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::dialogue {
namespace {

using platform::DeviceKind;
using testing::scripted_platform;
using Writes = std::vector<std::string>;

const std::string kFirstPrompt(e2e::kFirstPrompt);
const std::string kSecondPrompt(e2e::kSecondPrompt);

class MixingDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    console::take_io_status();
    console::standard_input() = console::InputStream{};
    console::standard_output() = console::OutputStream{};
  }
  void TearDown() override {
    errors::tear_down_error_handling();
    platform::reset_x87(0x037F);
  }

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

TEST_F(MixingDialogueTest, NoStandardOutputIsReportedAs105) {
  scripted_platform().output_bind_failures = 1000;
  EXPECT_EQ(run("2 20\n3 70\n\n"), 1);
  EXPECT_TRUE(is_check_report("I/O error 105."));
}

}  // namespace
}  // namespace mixcalc::dialogue
