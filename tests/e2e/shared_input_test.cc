// Two runs on one open file, as `{ mixcalc; mixcalc; } < file` gives them: the first leaves the
// file's offset just past the last byte that it used, after a normal end and after a report
// alike, so that the second starts with the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "descriptors.h"
#include "expected_texts.h"
#include "given_handles.h"
#include "program_under_test.h"

namespace mixcalc::e2e {
namespace {

constexpr std::string_view kSecondDialogue = "1 10\r\n1 30\r\n\r\n";

struct SharedFile {
  const char* name;
  std::string first_run;  // the bytes that the first run uses; the second dialogue follows
  int exit_code;
  std::string expected_output;
  std::string_view error_class;  // empty: no report
  std::string_view message_line;
};

void PrintTo(const SharedFile& row, std::ostream* out) { *out << row.name; }

// A file holding `bytes`, opened for reading; -1 with `problem` set when it cannot be made.
int open_file_holding(const std::string& bytes, std::string& problem) {
  std::string path = ::testing::TempDir() + "mixcalc-shared.XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    problem = system_error("mkstemp");
    return -1;
  }
  ::unlink(path.c_str());
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    problem = system_error("writing the input file");
    ::close(fd);
    return -1;
  }
  return fd;
}

class SharedInputTest : public ::testing::TestWithParam<SharedFile> {};

TEST_P(SharedInputTest, TheNextRunStartsWhereTheFirstStopped) {
  const SharedFile& row = GetParam();
  if (!row.error_class.empty() && !can_show(row.error_class)) {
    GTEST_SKIP() << "no x87 exceptions under the launcher";
  }
  std::string problem;
  int file = open_file_holding(row.first_run + std::string(kSecondDialogue), problem);
  ASSERT_GE(file, 0) << problem;

  const Outcome first = run_with({.input = file});
  const off_t offset = ::lseek(file, 0, SEEK_CUR);
  const Outcome second = run_with({.input = file});
  close_fd(file);

  EXPECT_TRUE(exited_with(first, row.exit_code));
  EXPECT_TRUE(same_bytes(first.output, row.expected_output));
  if (row.error_class.empty()) {
    EXPECT_TRUE(same_bytes(first.error, ""));
  } else {
    EXPECT_TRUE(is_report(first.error, row.error_class, row.message_line));
  }
  EXPECT_EQ(offset, static_cast<off_t>(row.first_run.size()));

  EXPECT_TRUE(exited_with(second, 0));
  EXPECT_TRUE(same_bytes(second.output, both_prompts() + answer_line("2.00", "20.00")));
  EXPECT_TRUE(same_bytes(second.error, ""));
}

const std::string kAnswered = both_prompts() + answer_line("5.00", "50.00");

INSTANTIATE_TEST_SUITE_P(
    Rows, SharedInputTest,
    ::testing::Values(
        SharedFile{"two_dialogues", "2 20\r\n3 70\r\n\r\n", 0, kAnswered, "", ""},
        SharedFile{"a_first_dialogue_longer_than_one_read",
                   "2 20" + std::string(200, ' ') + "\r\n3 70\r\n\r\n", 0, kAnswered, "", ""},
        SharedFile{"a_bad_figure_first", "1,5 20\r\n", 1, std::string(kFirstPrompt), "EInOutError",
                   "Invalid numeric input."},
        // The fault comes before the final line is read, so that line is the second run's.
        SharedFile{"a_division_by_zero_first", "1 10\r\n-1 20\r\n", 1, both_prompts(),
                   "EZeroDivide", "Floating point division by zero."}),
    [](const ::testing::TestParamInfo<SharedFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mixcalc::e2e
