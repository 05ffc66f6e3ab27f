#include "errors/error_termination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/io_status.h"
#include "console/output_stream.h"
#include "platform/fault_codes.h"
#include "platform/x87.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::errors {
namespace {

using testing::scripted_platform;

struct Outcome {
  int exit_code = -1;
  std::string error_bytes;
  std::string output_bytes;
};

class ErrorTerminationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    console::take_io_status();
    console::standard_output() = console::OutputStream{};
  }
  void TearDown() override {
    tear_down_error_handling();
    platform::reset_x87(0x037F);
  }

  // Runs `action` with error handling set up (or not) and catches the end of the run.
  Outcome run(const std::function<void()>& action, bool set_up = true) {
    if (set_up) start_run();
    Outcome outcome;
    try {
      action();
      ADD_FAILURE() << "the run did not end";
    } catch (const testing::ScriptedExit& exit) {
      outcome.exit_code = exit.exit_code;
    }
    outcome.error_bytes = scripted_platform().error_bytes;
    outcome.output_bytes = testing::joined_output();
    return outcome;
  }

  static void fault(std::uint32_t code, std::uintptr_t address = 0x401234,
                    std::uintptr_t access = 0, std::uintptr_t accessed = 0x10) {
    handle_fault(platform::FaultRecord{code, address, 2, {access, accessed}});
  }

  static void write_output(const char* text) {
    console::standard_output().write_text(text, static_cast<std::int32_t>(std::strlen(text)), 0);
  }
};

std::string report(const std::string& class_name, const std::string& address_field,
                   const std::string& message) {
  return "Exception " + class_name + " in module mixcalc at " + address_field + ".\r\n" + message +
         "\r\n\r\n";
}

TEST_F(ErrorTerminationTest, IoStatusSelectsTheMessage) {
  struct Case {
    std::int32_t status;
    const char* message;
  };
  const Case cases[] = {
      {2, "File not found."},
      {3, "Invalid filename."},
      {4, "Too many open files."},
      {5, "File access denied."},
      {100, "Read beyond end of file."},
      {101, "Disk full."},
      {106, "Invalid numeric input."},
      {6, "I/O error 6."},
      {104, "I/O error 104."},
      {105, "I/O error 105."},
      {-7, "I/O error -7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SetUp();
    const Outcome outcome = run([&] {
      console::set_io_status(c.status);
      console::check_io_status();
    });
    EXPECT_EQ(outcome.exit_code, 1);
    const std::string head = "Exception EInOutError in module mixcalc at ";
    ASSERT_EQ(outcome.error_bytes.substr(0, head.size()), head);
    // The check's own address lies in no scripted module: at least eight digits.
    const std::size_t digits =
        outcome.error_bytes.find_first_not_of("0123456789ABCDEF", head.size()) - head.size();
    EXPECT_GE(digits, 8u);
    EXPECT_EQ(outcome.error_bytes.substr(head.size() + digits),
              std::string(".\r\n") + c.message + "\r\n\r\n");
    EXPECT_EQ(console::peek_io_status(), 0);  // the report took it
    TearDown();
  }
}

TEST_F(ErrorTerminationTest, PlatformFaultsBecomeTheirKind) {
  struct Case {
    std::uint32_t code;
    const char* class_name;
    const char* message;
  };
  const Case cases[] = {
      {0xC0000094, "EDivByZero", "Division by zero."},
      {0xC000008C, "ERangeError", "Range check error."},
      {0xC0000095, "EIntOverflow", "Integer overflow."},
      {0xC0000090, "EInvalidOp", "Invalid floating point operation."},
      {0xC0000092, "EInvalidOp", "Invalid floating point operation."},
      {0xC000008F, "EInvalidOp", "Invalid floating point operation."},
      {0xC000008E, "EZeroDivide", "Floating point division by zero."},
      {0xC0000091, "EOverflow", "Floating point overflow."},
      {0xC0000093, "EUnderflow", "Floating point underflow."},
      {0xC000008D, "EUnderflow", "Floating point underflow."},
      {0xC0000096, "EPrivilege", "Privileged instruction."},
      {0xC000013A, "EControlC", "Control-C hit."},
      {0xC00000FD, "EStackOverflow", "Stack overflow."},
      {0xC000001D, "EExternalException", "External exception C000001D."},
      {0xE0001234, "EExternalException", "External exception E0001234."},
      {0xC0000005, "EAccessViolation",
       "Access violation at address 00401234. Read of address 00000010."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.class_name);
    SetUp();
    const Outcome outcome = run([&] { fault(c.code); });
    EXPECT_EQ(outcome.exit_code, 1);
    // No module holds the address, so the field is the address less 4096.
    EXPECT_EQ(outcome.error_bytes, report(c.class_name, "00400234", c.message));
    TearDown();
  }
}

TEST_F(ErrorTerminationTest, AccessViolationByAWriteAndAtAddressZero) {
  const Outcome outcome = run([] { fault(platform::kFaultAccessViolation, 0, 1, 0x20); });
  EXPECT_EQ(outcome.error_bytes,
            report("EAccessViolation", "00000000",
                   "Access violation at address 00000000. Write of address 00000020."));
}

TEST_F(ErrorTerminationTest, PendingOutputIsFlushedBeforeTheReport) {
  const Outcome outcome = run([] {
    write_output("prompt: ");
    fault(platform::kFaultFloatDivideByZero);
  });
  EXPECT_EQ(outcome.output_bytes, "prompt: ");
  EXPECT_EQ(outcome.error_bytes,
            report("EZeroDivide", "00400234", "Floating point division by zero."));
}

TEST_F(ErrorTerminationTest, AFailingFlushReplacesTheReport) {
  const Outcome outcome = run([] {
    write_output("prompt: ");
    scripted_platform().output_write_errors = {28};
    console::set_io_status(console::kStatusInvalidNumericInput);
    console::check_io_status();
  });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.output_bytes, "");
  EXPECT_NE(outcome.error_bytes.find(".\r\nI/O error 28.\r\n\r\n"), std::string::npos)
      << outcome.error_bytes;
  EXPECT_EQ(outcome.error_bytes.find("Invalid numeric input"), std::string::npos);
}

TEST_F(ErrorTerminationTest, AStatusPendingAtAnArithmeticFaultIsReportedInstead) {
  const Outcome outcome = run([] {
    console::set_io_status(6);
    fault(platform::kFaultFloatOverflow);
  });
  EXPECT_NE(outcome.error_bytes.find("EInOutError"), std::string::npos);
  EXPECT_NE(outcome.error_bytes.find("I/O error 6."), std::string::npos);
}

TEST_F(ErrorTerminationTest, ReportIsLostWithoutStandardErrorButTheExitCodeStays) {
  scripted_platform().error_bound = false;
  const Outcome outcome = run([] { fault(platform::kFaultFloatOverflow); });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.error_bytes, "");
}

TEST_F(ErrorTerminationTest, MemoryErrorsUseTheObjectsMadeInAdvance) {
  const Outcome outcome = run([] { raise_error_of_kind(ErrorKind::kOutOfMemory, 0x402000); });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.error_bytes, report("EOutOfMemory", "00401000", "Out of memory."));
  SetUp();
  const Outcome invalid = run([] { raise_error_of_kind(ErrorKind::kInvalidPointer, 0x402000); });
  EXPECT_EQ(invalid.error_bytes,
            report("EInvalidPointer", "00401000", "Invalid pointer operation."));
}

TEST_F(ErrorTerminationTest, WithoutSetUpARuntimeErrorLineGoesToStandardOutput) {
  struct Case {
    std::function<void()> raise;
    int number;
  };
  const Case cases[] = {
      {[] { raise_error_of_kind(ErrorKind::kOutOfMemory, 0x12AB0); }, 203},
      {[] { raise_error_of_kind(ErrorKind::kInvalidPointer, 0x12AB0); }, 204},
      {[] { fault(platform::kFaultFloatOverflow, 0x12AB0); }, 205},
      {[] { fault(platform::kFaultStackOverflow, 0x12AB0); }, 202},
      {[] { fault(0xC000001D, 0x12AB0); }, 255},
      {[] {
         static EInOutError error("raised", 1);
         raise_error(&error, 0x12AB0);
       },
       217},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    SetUp();
    write_output("pending");
    const Outcome outcome = run(c.raise, /*set_up=*/false);
    EXPECT_EQ(outcome.exit_code, c.number);
    EXPECT_EQ(outcome.output_bytes,
              "pendingRuntime error " + std::to_string(c.number) + " at 00012AB0\r\n");
    EXPECT_EQ(outcome.error_bytes, "");
  }
}

}  // namespace
}  // namespace mixcalc::errors
