#include "console/input_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/io_status.h"
#include "tests/support/float_test_support.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::console {
namespace {

using testing::hex;
using testing::scripted_platform;
using testing::ScriptedRead;

class InputStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    take_io_status();
  }
  void TearDown() override { take_io_status(); }

  void script(std::vector<ScriptedRead> reads) {
    scripted_platform().reads.assign(reads.begin(), reads.end());
  }

  // The figure read, stored as the dialogue stores it.
  double read() { return arithmetic::store_double(read_figure(input_)); }

  InputStream input_;
};

TEST_F(InputStreamTest, FiguresOnOneLineLeaveTheLineEndForTheSkip) {
  script({{"2 20\r\n3 70\r\n"}});
  EXPECT_EQ(read(), 2);
  EXPECT_EQ(read(), 20);
  skip_line(input_);
  EXPECT_EQ(read(), 3);
  EXPECT_EQ(input_.take_byte(), ' ');
  EXPECT_EQ(peek_io_status(), 0);
}

TEST_F(InputStreamTest, BlanksOfEveryKindSeparateFigures) {
  script(
      {{std::string("\r\n\n\t 5\x01\x00\x1F"
                    "6\x20\x7F",
                    12)}});
  EXPECT_EQ(read(), 5);
  EXPECT_EQ(read(), 6);
  EXPECT_EQ(read(), 0);  // 0x7F is no blank, so it makes a token that is no figure
  EXPECT_EQ(peek_io_status(), kStatusInvalidNumericInput);
}

TEST_F(InputStreamTest, ReadsComeInPiecesOf128Bytes) {
  script({{std::string(300, ' ') + "7 "}});
  EXPECT_EQ(read(), 7);
  EXPECT_EQ(scripted_platform().read_calls, 3);
}

// Every read asks the system for the whole buffer, 128 bytes, whatever the data that comes.
TEST_F(InputStreamTest, EveryReadAsksFor128Bytes) {
  script({{"1 "}, {"", 5}, {std::string(300, ' ') + "7\n"}});
  EXPECT_EQ(read(), 1);
  EXPECT_EQ(read(), 0);  // the failed read ends this figure
  EXPECT_EQ(read(), 7);  // after reads of 128, 128 and 46 bytes
  EXPECT_EQ(read(), 0);  // the read that finds the end
  EXPECT_EQ(scripted_platform().read_capacities, std::vector<std::int32_t>(6, 128));
}

TEST_F(InputStreamTest, TokensAreCutAfter64Bytes) {
  const std::string seventy(70, '1');
  script({{seventy + " 5"}});
  // Gathered step by step, each step rounded.
  const arithmetic::Extended ten = arithmetic::Extended::from_uint64(10);
  const arithmetic::Extended one = arithmetic::Extended::from_uint64(1);
  arithmetic::Extended first_64;
  for (int i = 0; i < 64; ++i) first_64 = first_64 * ten + one;
  EXPECT_EQ(hex(read_figure(input_)), hex(first_64));
  EXPECT_EQ(read(), 111111);
  EXPECT_EQ(read(), 5);
}

TEST_F(InputStreamTest, ABlankAfterA64ByteTokenStaysInTheStream) {
  script({{std::string(64, '0') + "\n9"}});
  EXPECT_EQ(read(), 0);
  skip_line(input_);
  EXPECT_EQ(read(), 9);
}

TEST_F(InputStreamTest, CtrlZEndsInputForGood) {
  script({{"12\x1A"
           "34\n"},
          {"56\n"}});
  EXPECT_EQ(read(), 12);
  EXPECT_EQ(read(), 0);
  skip_line(input_);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(scripted_platform().read_calls, 1);
  EXPECT_EQ(peek_io_status(), 0);
}

TEST_F(InputStreamTest, EndOfInputIsFinalAndSetsNoStatus) {
  script({{"4"}, {""}, {"5\n"}});
  EXPECT_EQ(read(), 4);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(scripted_platform().read_calls, 2);
  EXPECT_EQ(peek_io_status(), 0);
}

TEST_F(InputStreamTest, LineSkipEndsOnlyAtLineFeed) {
  script({{"1 2 3\r4\n5 6\n"}});
  EXPECT_EQ(read(), 1);
  skip_line(input_);
  EXPECT_EQ(read(), 5);
}

TEST_F(InputStreamTest, BindingFailureSets104AndIsTriedAgain) {
  scripted_platform().input_bind_failures = 1;
  script({{"8\n"}});
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(take_io_status(), kStatusInputNotBound);
  EXPECT_EQ(read(), 8);
  EXPECT_EQ(peek_io_status(), 0);
}

TEST_F(InputStreamTest, AFailedReadSetsItsCodeForThatTakeOnly) {
  script({{"", 5}, {"3\n"}});
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(peek_io_status(), 5);
  EXPECT_EQ(read(), 3);
  EXPECT_EQ(peek_io_status(), 5);  // a success leaves the status as it was
}

TEST_F(InputStreamTest, AFailedReadInsideATokenEndsIt) {
  script({{"12"}, {"", 6}, {"34\n"}});
  EXPECT_EQ(read(), 12);
  EXPECT_EQ(take_io_status(), 6);
  EXPECT_EQ(read(), 34);
}

TEST_F(InputStreamTest, ABadTokenIn106ReplacesAnEarlierReadCode) {
  script({{"1"}, {"", 6}, {"x 7\n"}});
  read();
  EXPECT_EQ(peek_io_status(), 6);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(peek_io_status(), kStatusInvalidNumericInput);
  EXPECT_EQ(read(), 7);
}

TEST_F(InputStreamTest, AFailedReadInsideALineSkipEndsIt) {
  script({{"1 2"}, {"", 6}, {"3\n4\n"}});
  read();
  skip_line(input_);
  EXPECT_EQ(take_io_status(), 6);
  EXPECT_EQ(read(), 3);
}

// What the dialogue reads of an input, and how many bytes read with it are given back at the end.
struct GivenBack {
  const char* name;
  std::string input;
  std::vector<std::int32_t> given_back;  // the give-backs made; none when nothing is left
};

void PrintTo(const GivenBack& row, std::ostream* out) { *out << row.name; }

class InputGivenBackTest : public ::testing::TestWithParam<GivenBack> {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    take_io_status();
  }
  void TearDown() override { take_io_status(); }
};

// The dialogue's reads: two figures and a line skip, twice, then one more line skip.
TEST_P(InputGivenBackTest, BytesReadButNotTakenAreGivenBackOnce) {
  const GivenBack& row = GetParam();
  scripted_platform().reads = {{row.input}};
  InputStream input;
  for (int statement = 0; statement < 2; ++statement) {
    read_figure(input);
    read_figure(input);
    skip_line(input);
  }
  skip_line(input);
  input.close();
  input.close();
  EXPECT_EQ(scripted_platform().input_given_back, row.given_back);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InputGivenBackTest,
    ::testing::Values(GivenBack{"all_taken", "2 20\r\n3 70\r\n\r\n", {}},
                      GivenBack{"a_second_dialogue_left", "2 20\r\n3 70\r\n\r\n4 40\r\n", {6}},
                      // The 0x1A stays where it is, so it is given back with all that follows it.
                      GivenBack{"after_a_ctrl_z", "2 20\r\n3\x1A 70\r\n", {6}},
                      // Only the last read's bytes are still in the buffer.
                      GivenBack{
                          "beyond_one_read", std::string(130, ' ') + "2 20\n3 70\n\nrest", {4}},
                      GivenBack{"input_at_its_end", "", {}}),
    [](const ::testing::TestParamInfo<GivenBack>& info) { return std::string(info.param.name); });

TEST_F(InputStreamTest, NothingIsGivenBackWithoutStandardInput) {
  scripted_platform().input_bind_failures = 100;
  read();
  input_.close();
  EXPECT_TRUE(scripted_platform().input_given_back.empty());
}

// Only a byte just taken can go back; anything else is a caller's error that must not pass
// silently. Built where assertions are: a release build has nothing to catch it with, and there a
// skip would be no cheaper than no test (a skip under Wine on an emulated processor brings the
// emulator down).
#ifndef NDEBUG
TEST(InputStreamDeathTest, PuttingBackBeforeAnyByteIsCaught) {
  InputStream input;
  EXPECT_DEATH(input.put_back(), "position_ > 0");
}
#endif

}  // namespace
}  // namespace mixcalc::console
