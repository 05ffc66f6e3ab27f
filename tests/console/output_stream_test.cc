/*
 * Drives an OutputStream against the scripted platform and compares the recorded write-outs, so an
 * expectation fixes both the bytes and where one write-out ends and the next begins. A write binds
 * the handle if need be and puts its text in a 128-byte buffer, which goes out when full, on a
 * flush or close, and on a character device also at the end of a statement or line. Faults land in
 * an I/O status kept outside the stream, so the fixture clears it around each test.
 */
#include "console/output_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/io_status.h"
#include "tests/support/float_test_support.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::console {
namespace {

using platform::DeviceKind;
using testing::scripted_platform;
using Writes = std::vector<std::string>;

class OutputStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    take_io_status();
  }
  void TearDown() override { take_io_status(); }

  void write(const std::string& text, int width = 0) {
    out_.write_text(text.data(), static_cast<std::int32_t>(text.size()), width);
  }
  const Writes& writes() { return scripted_platform().output_writes; }

  OutputStream out_;
};

TEST_F(OutputStreamTest, CharacterDeviceWritesEachStatementOut) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  write("prompt: ");
  EXPECT_TRUE(writes().empty());
  out_.end_statement();
  EXPECT_EQ(writes(), Writes{"prompt: "});
  write("v= ");
  out_.write_figure(5, 0, 2);
  out_.write_line_end();
  EXPECT_EQ(writes(), (Writes{"prompt: ", "v= 5.00\r\n"}));
}

class HeldBackOutputTest : public OutputStreamTest,
                           public ::testing::WithParamInterface<DeviceKind> {};

// Neither the end of a statement nor a line end writes out here; the flush sends both statements
// as one write.
TEST_P(HeldBackOutputTest, TextWaitsUntilFlushed) {
  scripted_platform().output_kind = GetParam();
  write("first");
  out_.end_statement();
  write("second");
  out_.write_line_end();
  EXPECT_TRUE(writes().empty());
  out_.flush();
  EXPECT_EQ(writes(), Writes{"firstsecond\r\n"});
}

INSTANTIATE_TEST_SUITE_P(FilesAndPipes, HeldBackOutputTest,
                         ::testing::Values(DeviceKind::kDisk, DeviceKind::kPipe),
                         [](const auto& info) {
                           return info.param == DeviceKind::kDisk ? "File" : "Pipe";
                         });

TEST_F(OutputStreamTest, AFullBufferIsWrittenOutIn128BytePieces) {
  write(std::string(100, 'a'));
  write(std::string(300, 'b'));
  ASSERT_EQ(writes().size(), 3u);
  EXPECT_EQ(writes()[0], std::string(100, 'a') + std::string(28, 'b'));
  EXPECT_EQ(writes()[1], std::string(128, 'b'));
  EXPECT_EQ(writes()[2], std::string(128, 'b'));
  // 400 bytes less 3 * 128 leave 16, which wait in the buffer until the close.
  out_.close();
  EXPECT_EQ(writes()[3], std::string(16, 'b'));
}

TEST_F(OutputStreamTest, AFailedWriteOutDropsItsBytesAndTheRestOfTheOperation) {
  scripted_platform().output_write_errors = {28};
  write(std::string(100, 'a'));
  // 28 of the b's fill the buffer and set off the failing write-out; the other 172 are dropped
  // too, or they would stand before "after" below.
  write(std::string(200, 'b'));
  EXPECT_EQ(peek_io_status(), 28);
  EXPECT_TRUE(writes().empty());
  write("after");
  out_.flush();
  EXPECT_EQ(writes(), Writes{"after"});
}

TEST_F(OutputStreamTest, BindingFailureLosesTheBytesSets105AndIsTriedAgain) {
  scripted_platform().output_bind_failures = 1;
  write("lost");
  EXPECT_EQ(take_io_status(), kStatusOutputNotBound);
  write("kept");
  out_.flush();
  EXPECT_EQ(writes(), Writes{"kept"});
}

TEST_F(OutputStreamTest, AHandleOfUnknownKindIsClosedAndNotBound) {
  scripted_platform().output_kind = DeviceKind::kUnknown;
  // Even an empty text makes the stream try to bind.
  write("");
  EXPECT_EQ(take_io_status(), kStatusOutputNotBound);
  EXPECT_EQ(scripted_platform().output_closes, 1);
  EXPECT_TRUE(scripted_platform().output_bindings.empty());
}

// However long the text, a buffer's worth or more too, nothing reaches a handle that could not be
// bound, and the status stays 105.
TEST_F(OutputStreamTest, AnyWriteToAHandleOfUnknownKindKeeps105) {
  for (const int length : {1, 127, 128, 129, 300}) {
    SCOPED_TRACE(length);
    testing::reset_scripted_platform();
    scripted_platform().output_kind = DeviceKind::kUnknown;
    // Replaced together with the platform, so that no state of the stream carries over from the
    // previous length.
    out_ = OutputStream{};
    write(std::string(static_cast<std::size_t>(length), 'x'));
    out_.flush();
    EXPECT_EQ(take_io_status(), kStatusOutputNotBound);
    EXPECT_TRUE(writes().empty());
    // One close for both calls: the flush does not try to bind again.
    EXPECT_EQ(scripted_platform().output_closes, 1);
  }
}

// How a terminal shows the bytes is decided by the binding, once, from the kind found then.
TEST_F(OutputStreamTest, BindingTellsThePlatformOnceWithTheDeviceKind) {
  scripted_platform().output_kind = DeviceKind::kCharacter;
  write("first");
  out_.write_line_end();
  write("second");
  out_.flush();
  const auto& bindings = scripted_platform().output_bindings;
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_TRUE(bindings[0].standard_output);
  EXPECT_EQ(bindings[0].kind, DeviceKind::kCharacter);
}

TEST_F(OutputStreamTest, FlushAndEndOfStatementNeverBind) {
  out_.end_statement();
  out_.flush();
  out_.close();
  EXPECT_EQ(peek_io_status(), 0);
  EXPECT_TRUE(writes().empty());
}

// The fill is the width less the length, if positive: 5 - 2 = 3 blanks, then 10 - 4 = 6 before
// 3.14. A width of 3 does not cut the nine-byte text, and -7 adds nothing.
TEST_F(OutputStreamTest, BlankFillGoesBeforeTheText) {
  write("ab", 5);
  out_.write_figure(3.14159, 10, 2);
  write("long text", 3);
  write("x", -7);
  out_.flush();
  EXPECT_EQ(writes(), Writes{"   ab      3.14long textx"});
}

TEST_F(OutputStreamTest, LongBlankFillStopsAfter64BlanksOnceAFaultIsPending) {
  // 200 blanks: 128 fill the buffer, whose write-out fails; the fill stops after its first 64.
  scripted_platform().output_write_errors = {32};
  write(std::string(100, 'a'));
  EXPECT_TRUE(writes().empty());
  // 203 - 3 = 200 blanks, put in 64 at a time. The a's leave room for 28, so the first piece sets
  // off the failing write-out and its other 36 blanks are dropped. The fill ends there, but the
  // text is still buffered, so "end" comes out with no blank before it.
  write("end", 203);
  out_.flush();
  EXPECT_EQ(peek_io_status(), 32);
  EXPECT_EQ(writes(), Writes{"end"});
}

TEST_F(OutputStreamTest, AShortBlankFillIsWrittenDespiteAPendingFault) {
  set_io_status(5);
  // 65 - 1 = 64 blanks make a single piece, which goes in whole before a pending fault can stop
  // the fill.
  write("x", 65);
  out_.flush();
  EXPECT_EQ(writes(), Writes{std::string(64, ' ') + "x"});
}

}  // namespace
}  // namespace mixcalc::console
