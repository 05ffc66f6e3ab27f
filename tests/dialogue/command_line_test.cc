// Which arguments are answered, what the answers write, and how a failed write ends the run.
#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scripted_platform.h"

namespace mixcalc::dialogue {
namespace {

using testing::scripted_platform;

struct ReadCase {
  const char* name;
  std::vector<const char*> argv;
  CommandLineRequest expected;
};

// The first request found wins, and later ones do not change it: -V before --help gives kVersion.
// Options match whole and in their exact case, so -hV is not split into two. An argument -- ends
// the search, which starts after the program's name, so a lone --help in argv[0] is no request.
const ReadCase kReadCases[] = {
    {"no arguments", {"mixcalc"}, CommandLineRequest::kDialogue},
    {"help", {"mixcalc", "--help"}, CommandLineRequest::kHelp},
    {"version", {"mixcalc", "--version"}, CommandLineRequest::kVersion},
    {"short help", {"mixcalc", "-h"}, CommandLineRequest::kHelp},
    {"short version", {"mixcalc", "-V"}, CommandLineRequest::kVersion},
    {"other arguments",
     {"mixcalc", "-v", "-H", "-?", "help", "-", "2", "20"},
     CommandLineRequest::kDialogue},
    {"near misses",
     {"mixcalc", "--hel", "--versions", "--help=1", "--HELP", " --help", "-hV", "-hh", "-V1", "h"},
     CommandLineRequest::kDialogue},
    {"short after long", {"mixcalc", "--help", "-V"}, CommandLineRequest::kHelp},
    {"long after short", {"mixcalc", "-V", "--help"}, CommandLineRequest::kVersion},
    {"first of two", {"mixcalc", "--version", "--help"}, CommandLineRequest::kVersion},
    {"after ignored ones", {"mixcalc", "2", "20", "--help"}, CommandLineRequest::kHelp},
    {"after the end of options", {"mixcalc", "--", "--help", "-h"}, CommandLineRequest::kDialogue},
    {"before the end of options", {"mixcalc", "--version", "--"}, CommandLineRequest::kVersion},
    {"as the program's name", {"--help"}, CommandLineRequest::kDialogue},
    {"no program name", {}, CommandLineRequest::kDialogue},
};

TEST(ReadCommandLineTest, OnlyHelpAndVersionAreRequests) {
  for (const ReadCase& row : kReadCases) {
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv = row.argv;
    // Counted before the null pointer is added, as for main, where argv[argc] is null. The row
    // without a program name thus passes argc 0 and an array holding just the null.
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    EXPECT_EQ(read_command_line(argc, argv.data()), row.expected);
  }
}

class AnswerCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_scripted_platform(); }

  // The exit code of the answer; -1 when the call returned, as it does for the dialogue.
  static int answer(std::vector<const char*> argv) {
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    // The scripted platform's exit arrives as an exception, so the test process lives on and can
    // read the code from it.
    try {
      answer_command_line(argc, argv.data());
    } catch (const testing::ScriptedExit& exit) {
      return exit.exit_code;
    }
    // The exit codes expected below are 0 and 1, so -1 cannot be taken for one.
    return -1;
  }
};

TEST_F(AnswerCommandLineTest, TheDialogueIsLeftToRunUntouched) {
  EXPECT_EQ(answer({"mixcalc", "2", "20"}), -1);
  EXPECT_TRUE(scripted_platform().output_writes.empty());
  EXPECT_EQ(scripted_platform().error_bytes, "");
  // A read here would take input away from the dialogue that is to run next.
  EXPECT_EQ(scripted_platform().read_calls, 0);
}

TEST_F(AnswerCommandLineTest, HelpIsOneWriteOfTheUsageAndExitsWithZero) {
  EXPECT_EQ(answer({"mixcalc", "--help"}), 0);
  ASSERT_EQ(scripted_platform().output_writes.size(), 1u);
  const std::string& text = scripted_platform().output_writes[0];
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("Usage: mixcalc [-h | --help | -V | --version]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  -h, --help "), std::string::npos) << text;
  EXPECT_NE(text.find("\n  -V, --version "), std::string::npos) << text;
  // Where a newcomer reads on.
  EXPECT_NE(text.find("man mixcalc"), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  // The loop below measures a line when it finds its line feed, so it would pass over a last line
  // that lacked one.
  EXPECT_EQ(text.back(), '\n');
  // Each line fits a terminal of 80 columns without wrapping.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The line feed is not counted, so the longest line allowed has 79 bytes.
    EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
  }
  EXPECT_EQ(scripted_platform().error_bytes, "");
}

// "mixcalc MAJOR.MINOR.PATCH\n". (No <regex>: GCC's sanitizer builds warn falsely inside it.)
bool is_version_line(std::string_view text) {
  constexpr std::string_view kName = "mixcalc ";
  // Must come before the cut: a text with both ends has at least 8 + 1 bytes, so the length
  // computed next cannot wrap below zero.
  if (!text.starts_with(kName) || !text.ends_with('\n')) return false;
  const std::string_view version = text.substr(kName.size(), text.size() - kName.size() - 1);
  // Counts runs of digits, while in_number tells whether the last byte was a digit: 12.3.45 gives
  // three runs, whatever their lengths.
  int numbers = 0;
  bool in_number = false;
  for (const char c : version) {
    if (c >= '0' && c <= '9') {
      if (!in_number) ++numbers;
      in_number = true;
    } else if (c == '.' && in_number) {
      // A point needs a digit before it, which turns away both .1.0 and 1..0.
      in_number = false;
    } else {
      return false;
    }
  }
  // The second condition rejects a point at the end: 1.0.0. has three numbers but leaves in_number
  // false.
  return numbers == 3 && in_number;
}

TEST(VersionLineTest, TellsTheFormFromNearMisses) {
  EXPECT_TRUE(is_version_line("mixcalc 1.0.0\n"));
  EXPECT_TRUE(is_version_line("mixcalc 12.3.45\n"));
  for (const char* text : {"mixcalc 1.0.0", "mixcalc 1.0\n", "mixcalc 1.0.0.1\n", "mixcalc 1..0\n",
                           "mixcalc .1.0\n", "mixcalc 1.0.\n", "mixcalc 1.0.0 \n", "1.0.0\n"}) {
    EXPECT_FALSE(is_version_line(text)) << text;
  }
}

TEST_F(AnswerCommandLineTest, VersionIsOneLineWithTheProgramsName) {
  EXPECT_EQ(answer({"mixcalc", "--version"}), 0);
  ASSERT_EQ(scripted_platform().output_writes.size(), 1u);
  EXPECT_TRUE(is_version_line(scripted_platform().output_writes[0]))
      << scripted_platform().output_writes[0];
  EXPECT_EQ(scripted_platform().error_bytes, "");
}

TEST_F(AnswerCommandLineTest, AFailedWriteIsToldOnStandardErrorAndExitsWithOne) {
  for (const char* option : {"--help", "--version", "-h", "-V"}) {
    SCOPED_TRACE(option);
    // Each option starts afresh, so that an earlier one's message cannot satisfy or spoil the
    // checks of this round.
    testing::reset_scripted_platform();
    scripted_platform().output_write_errors = {28};
    EXPECT_EQ(answer({"mixcalc", option}), 1);
    EXPECT_TRUE(scripted_platform().output_writes.empty());
    EXPECT_EQ(scripted_platform().error_bytes, "mixcalc: write error: system error 28\n");
  }
}

// The message has nowhere to go, so the exit code alone tells the caller of the failure.
TEST_F(AnswerCommandLineTest, AFailedWriteWithNoStandardErrorStillExitsWithOne) {
  scripted_platform().output_write_errors = {32};
  scripted_platform().error_bound = false;
  EXPECT_EQ(answer({"mixcalc", "--help"}), 1);
  EXPECT_TRUE(scripted_platform().output_writes.empty());
  EXPECT_EQ(scripted_platform().error_bytes, "");
}

}  // namespace
}  // namespace mixcalc::dialogue
