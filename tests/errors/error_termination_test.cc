/*
 * Follows an error from the moment it is raised to the end of the run, on a scripted platform that
 * records what would be written. The fixture's run() performs an action, catches the ScriptedExit
 * that ends it and hands back the exit code with the bytes of both output streams. With error
 * handling set up, the tests expect a report on standard error and exit code 1; without it, a
 * one-line runtime error on standard output and the error's number as exit code. The scripted
 * platform, the pending input/output status and the standard output stream are shared by all
 * tests, so the fixture renews them before each one.
 */
#include "errors/error_termination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/io_status.h"
#include "console/output_stream.h"
#include "errors/run.h"
#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"
#include "tests/support/report_text.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::errors {
namespace {

using testing::scripted_platform;

struct Outcome {
  // Stays -1 if the action returns without ending the run, a value that no test here expects.
  int exit_code = -1;
  std::string error_bytes;
  std::string output_bytes;
};

// Gives the report's exact bytes. The message comes with its final period already in place, lines
// end in CR LF, and an empty line closes the report.
std::string report(const std::string& class_name, const std::string& address_field,
                   const std::string& message) {
  return "Exception " + class_name + " in module mixcalc at " + address_field + ".\r\n" + message +
         "\r\n\r\n";
}

// A report of a fault whose address no scripted module holds, such as the check's own.
::testing::AssertionResult is_unplaced_report(const std::string& error, const char* class_name,
                                              const char* message_line) {
  // Such an error is raised from inside the program's own code, whose address differs from build
  // to build, so no fixed address field can be expected here as report() does.
  return testing::is_report(error, class_name, message_line, "mixcalc", testing::kAnyAddressWidth);
}

// Each test starts from a fresh scripted platform and streams, and leaves error handling torn
// down and the x87 unit as the process had it.
class ErrorTerminationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    // The value is dropped on purpose: taking the status clears it. One left over from an earlier
    // test would replace the report of a later arithmetic fault, as
    // AStatusPendingAtAnArithmeticFaultIsReportedInstead shows.
    console::take_io_status();
    // A new stream also discards text that an earlier test left unflushed, which would otherwise
    // turn up in this test's output.
    console::standard_output() = console::OutputStream{};
  }
  void TearDown() override {
    // Done here and not at the end of run(), so that it also happens after a failed assertion.
    // RuntimeErrorLineTest relies on finding error handling not set up.
    tear_down_error_handling();
    testing::restore_float_unit();
  }

 public:
  // Runs `action` with error handling set up (or not) and catches the end of the run.
  static Outcome run(const std::function<void()>& action, bool set_up = true) {
    // This choice decides which of the two endings the action meets: the full report or the
    // runtime error line.
    if (set_up) start_run();
    Outcome outcome;
    try {
      action();
      // Reached only when the action returns, which means that the error did not end the run.
      ADD_FAILURE() << "the run did not end";
    } catch (const testing::ScriptedExit& exit) {
      outcome.exit_code = exit.exit_code;
    }
    // Read after the exit has been caught, so that bytes written while the run was ending are
    // included.
    outcome.error_bytes = scripted_platform().error_bytes;
    outcome.output_bytes = testing::joined_output();
    return outcome;
  }

  // Hands a fault record straight to the handler, as if the platform had caught the fault. The
  // defaults describe a read (access 0) of address 0x10 by an instruction at 0x401234. It is
  // public and static so that the lambdas in the tables below, which are plain function pointers,
  // can call it.
  static void fault(std::uint32_t code, std::uintptr_t address = 0x401234,
                    std::uintptr_t access = 0, std::uintptr_t accessed = 0x10) {
    handle_fault(platform::FaultRecord{code, address, 2, {access, accessed}});
  }

  // The text stays pending in the stream until something flushes it; the tests of flushing and of
  // the runtime error line depend on that.
  static void write_output(const char* text) {
    console::standard_output().write_text(text, static_cast<std::int32_t>(std::strlen(text)), 0);
  }
};

// A row of a parameterised test: a name for the test and what the row holds.
template <class Row>
class ErrorTerminationTableTest : public ErrorTerminationTest,
                                  public ::testing::WithParamInterface<Row> {};

// Passed to GoogleTest as row_name<Row>, one instance for each table's row type. Names must be
// unique within a table.
template <class Row>
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

struct StatusCase {
  const char* name;
  std::int32_t status;
  // Written as the report shows it, with the final period.
  const char* message_line;
};

using IoStatusTest = ErrorTerminationTableTest<StatusCase>;

TEST_P(IoStatusTest, SelectsTheMessage) {
  const StatusCase& c = GetParam();
  const Outcome outcome = run([&] {
    // Setting the status merely records it; the check that follows raises the error. In the other
    // order the check would find nothing pending and the run would not end.
    console::set_io_status(c.status);
    console::check_io_status();
  });
  // The exit code does not depend on the status: 106 ends the run with 1 just as 2 does.
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(is_unplaced_report(outcome.error_bytes, "EInOutError", c.message_line));
  EXPECT_EQ(console::peek_io_status(), 0);  // the report took it
}

// The first seven statuses have messages of their own. The other four, which include 104 and 105
// between listed neighbours and a negative one, get the general "I/O error" text with their
// number.
const StatusCase kStatusCases[] = {
    {"FileNotFound", 2, "File not found."},
    {"InvalidFilename", 3, "Invalid filename."},
    {"TooManyOpenFiles", 4, "Too many open files."},
    {"FileAccessDenied", 5, "File access denied."},
    {"ReadBeyondEndOfFile", 100, "Read beyond end of file."},
    {"DiskFull", 101, "Disk full."},
    {"InvalidNumericInput", 106, "Invalid numeric input."},
    {"OtherCode", 6, "I/O error 6."},
    {"InputNotBound", 104, "I/O error 104."},
    {"OutputNotBound", 105, "I/O error 105."},
    {"Negative", -7, "I/O error -7."},
};
INSTANTIATE_TEST_SUITE_P(EveryMessage, IoStatusTest, ::testing::ValuesIn(kStatusCases),
                         row_name<StatusCase>);

struct PlatformFaultCase {
  const char* name;
  std::uint32_t code;
  const char* class_name;
  const char* message_line;
};

using PlatformFaultTest = ErrorTerminationTableTest<PlatformFaultCase>;

TEST_P(PlatformFaultTest, BecomesTheReportOfItsKind) {
  const PlatformFaultCase& c = GetParam();
  const Outcome outcome = run([&] { fault(c.code); });
  EXPECT_EQ(outcome.exit_code, 1);
  // No module holds the address, so the field is the address less 4096.
  EXPECT_EQ(outcome.error_bytes, report(c.class_name, "00400234", c.message_line));
}

// The codes are written out as numbers, so these rows do not follow a change to the constants in
// platform/fault_codes.h. In the last row the message names the instruction's full address,
// 00401234, while the report's first line shows it less 4096, 00400234.
const PlatformFaultCase kPlatformFaultCases[] = {
    {"IntegerDivideByZero", 0xC0000094, "EDivByZero", "Division by zero."},
    {"ArrayBounds", 0xC000008C, "ERangeError", "Range check error."},
    {"IntegerOverflow", 0xC0000095, "EIntOverflow", "Integer overflow."},
    {"InvalidOperation", 0xC0000090, "EInvalidOp", "Invalid floating point operation."},
    {"StackCheck", 0xC0000092, "EInvalidOp", "Invalid floating point operation."},
    {"InexactResult", 0xC000008F, "EInvalidOp", "Invalid floating point operation."},
    {"FloatDivideByZero", 0xC000008E, "EZeroDivide", "Floating point division by zero."},
    {"FloatOverflow", 0xC0000091, "EOverflow", "Floating point overflow."},
    {"FloatUnderflow", 0xC0000093, "EUnderflow", "Floating point underflow."},
    {"DenormalOperand", 0xC000008D, "EUnderflow", "Floating point underflow."},
    {"PrivilegedInstruction", 0xC0000096, "EPrivilege", "Privileged instruction."},
    {"ControlC", 0xC000013A, "EControlC", "Control-C hit."},
    {"StackOverflow", 0xC00000FD, "EStackOverflow", "Stack overflow."},
    {"IllegalInstruction", 0xC000001D, "EExternalException", "External exception C000001D."},
    {"SoftwareCode", 0xE0001234, "EExternalException", "External exception E0001234."},
    {"AccessViolation", 0xC0000005, "EAccessViolation",
     "Access violation at address 00401234. Read of address 00000010."},
};
INSTANTIATE_TEST_SUITE_P(EveryKind, PlatformFaultTest, ::testing::ValuesIn(kPlatformFaultCases),
                         row_name<PlatformFaultCase>);

TEST_F(ErrorTerminationTest, AccessViolationByAWriteAndAtAddressZero) {
  // Address 0 is below the 4096 that is normally taken off, and the field is expected to show
  // 00000000 and not a wrapped-around number. Access 1 selects "Write of" in the message.
  const Outcome outcome = run([] { fault(platform::kFaultAccessViolation, 0, 1, 0x20); });
  EXPECT_EQ(outcome.error_bytes,
            report("EAccessViolation", "00000000",
                   "Access violation at address 00000000. Write of address 00000020."));
}

TEST_F(ErrorTerminationTest, PendingOutputIsFlushedBeforeTheReport) {
  const Outcome outcome = run([] {
    // Without a flush on the way out this text would be lost, since nothing else writes it before
    // the run ends.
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
    // Makes the write behind the flush fail with 28. The error that started the ending would have
    // read "Invalid numeric input."; the failed flush becomes an input/output error of its own,
    // and that is what gets reported. The prompt never reaches the output.
    scripted_platform().output_write_errors = {28};
    console::set_io_status(console::kStatusInvalidNumericInput);
    console::check_io_status();
  });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.output_bytes, "");
  EXPECT_TRUE(is_unplaced_report(outcome.error_bytes, "EInOutError", "I/O error 28."));
}

TEST_F(ErrorTerminationTest, AStatusPendingAtAnArithmeticFaultIsReportedInstead) {
  const Outcome outcome = run([] {
    // The status is set but not checked, so it is still pending when the fault arrives. The
    // handler then reports the earlier input/output error and not the overflow, and the address is
    // no longer the fault's 0x401234, hence the check without a fixed address.
    console::set_io_status(6);
    fault(platform::kFaultFloatOverflow);
  });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_TRUE(is_unplaced_report(outcome.error_bytes, "EInOutError", "I/O error 6."));
}

TEST_F(ErrorTerminationTest, ReportIsLostWithoutStandardErrorButTheExitCodeStays) {
  // Set after SetUp has reset the platform and before run() sets up error handling. With nowhere
  // to write the report, the exit code is all that remains to show that the run failed.
  scripted_platform().error_bound = false;
  const Outcome outcome = run([] { fault(platform::kFaultFloatOverflow); });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.error_bytes, "");
}

struct MemoryErrorCase {
  const char* name;
  ErrorKind kind;
  const char* class_name;
  const char* message_line;
};

using MemoryErrorTest = ErrorTerminationTableTest<MemoryErrorCase>;

TEST_P(MemoryErrorTest, UsesTheObjectMadeInAdvance) {
  const MemoryErrorCase& c = GetParam();
  // This way in takes a kind and an address and no fault record. The address is treated like a
  // fault's: 0x402000 less 4096 gives 00401000 in the report.
  const Outcome outcome = run([&] { raise_error_of_kind(c.kind, 0x402000); });
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.error_bytes, report(c.class_name, "00401000", c.message_line));
}

const MemoryErrorCase kMemoryErrorCases[] = {
    {"OutOfMemory", ErrorKind::kOutOfMemory, "EOutOfMemory", "Out of memory."},
    {"InvalidPointer", ErrorKind::kInvalidPointer, "EInvalidPointer", "Invalid pointer operation."},
};
INSTANTIATE_TEST_SUITE_P(BothKinds, MemoryErrorTest, ::testing::ValuesIn(kMemoryErrorCases),
                         row_name<MemoryErrorCase>);

struct RuntimeErrorCase {
  const char* name;
  // A plain function pointer, so a row's lambda cannot capture anything.
  void (*raise)();
  // Expected twice: in the printed line and as the exit code.
  int number;
};

using RuntimeErrorLineTest = ErrorTerminationTableTest<RuntimeErrorCase>;

// Without set-up the line goes to standard output after what was pending there, and nothing goes
// to standard error.
TEST_P(RuntimeErrorLineTest, GoesToStandardOutputWithItsNumber) {
  const RuntimeErrorCase& c = GetParam();
  // Written before run(), so it is still pending when the error is raised. Its place in front of
  // the line shows that the line goes through in order and does not overtake it.
  write_output("pending");
  const Outcome outcome = run(c.raise, /*set_up=*/false);
  EXPECT_EQ(outcome.exit_code, c.number);
  // Here the address is printed as it was given, 0x12AB0 as 00012AB0, without the 4096 taken off
  // in the full report.
  EXPECT_EQ(outcome.output_bytes,
            "pendingRuntime error " + std::to_string(c.number) + " at 00012AB0\r\n");
  EXPECT_EQ(outcome.error_bytes, "");
}

// Each row must raise at 0x12AB0, because the test expects that address in the line. Numbers
// repeat where kinds or causes share them: 207 for three floating point faults, 206 for underflow
// and denormal operand, and 217 for both Control-C and kFaultInOut.
const RuntimeErrorCase kRuntimeErrorCases[] = {
    {"OutOfMemory", [] { raise_error_of_kind(ErrorKind::kOutOfMemory, 0x12AB0); }, 203},
    {"InvalidPointer", [] { raise_error_of_kind(ErrorKind::kInvalidPointer, 0x12AB0); }, 204},
    {"IntegerDivideByZero",
     [] { ErrorTerminationTest::fault(platform::kFaultIntegerDivideByZero, 0x12AB0); }, 200},
    {"ArrayBoundsExceeded",
     [] { ErrorTerminationTest::fault(platform::kFaultArrayBoundsExceeded, 0x12AB0); }, 201},
    {"IntegerOverflow",
     [] { ErrorTerminationTest::fault(platform::kFaultIntegerOverflow, 0x12AB0); }, 215},
    {"FloatInvalidOperation",
     [] { ErrorTerminationTest::fault(platform::kFaultFloatInvalidOperation, 0x12AB0); }, 207},
    {"FloatStackCheck",
     [] { ErrorTerminationTest::fault(platform::kFaultFloatStackCheck, 0x12AB0); }, 207},
    {"FloatInexactResult",
     [] { ErrorTerminationTest::fault(platform::kFaultFloatInexactResult, 0x12AB0); }, 207},
    {"FloatDivideByZero",
     [] { ErrorTerminationTest::fault(platform::kFaultFloatDivideByZero, 0x12AB0); }, 200},
    {"FloatOverflow", [] { ErrorTerminationTest::fault(platform::kFaultFloatOverflow, 0x12AB0); },
     205},
    {"FloatUnderflow", [] { ErrorTerminationTest::fault(platform::kFaultFloatUnderflow, 0x12AB0); },
     206},
    {"FloatDenormalOperand",
     [] { ErrorTerminationTest::fault(platform::kFaultFloatDenormalOperand, 0x12AB0); }, 206},
    {"AccessViolation",
     [] { ErrorTerminationTest::fault(platform::kFaultAccessViolation, 0x12AB0); }, 216},
    {"PrivilegedInstruction",
     [] { ErrorTerminationTest::fault(platform::kFaultPrivilegedInstruction, 0x12AB0); }, 218},
    {"ControlCExit", [] { ErrorTerminationTest::fault(platform::kFaultControlCExit, 0x12AB0); },
     217},
    {"StackOverflow", [] { ErrorTerminationTest::fault(platform::kFaultStackOverflow, 0x12AB0); },
     202},
    {"UnlistedFault", [] { ErrorTerminationTest::fault(0xC000001D, 0x12AB0); }, 255},
    {"InOutFault", [] { ErrorTerminationTest::fault(platform::kFaultInOut, 0x12AB0); }, 217},
};
INSTANTIATE_TEST_SUITE_P(EveryCause, RuntimeErrorLineTest, ::testing::ValuesIn(kRuntimeErrorCases),
                         row_name<RuntimeErrorCase>);

struct ResetCase {
  const char* name;
  void (*raise)();
};

using X87ResetTest = ErrorTerminationTableTest<ResetCase>;

// An invalid operation whose trap was masked leaves its flag pending; a control word that unmasks
// it, and changes precision and rounding too, would make the next waiting x87 instruction trap.
#if !MIXCALC_SOFT_FLOAT
void leave_x87_unit_dirty() {
  // The low six bits of 0x037F mask all x87 exceptions, so the division below sets the invalid
  // flag and yields a NaN without trapping.
  arithmetic::reset_x87(0x037F);
  // Volatile keeps the compiler from working out 0/0 itself, in which case no flag would be set.
  volatile long double zero = 0;
  volatile long double not_a_number = zero / zero;
  static_cast<void>(not_a_number);
  const std::uint16_t unmasked = 0x0E72;  // invalid unmasked, double precision, round down
  // Must come last. While this instruction runs the old word still masks the flag, so it does not
  // trap itself; had the new word been loaded first, the division would have trapped here.
  asm volatile("fldcw %0" : : "m"(unmasked));
}
#endif

// Whatever way the fault comes, the handler resets the unit and loads the program's control word
// before the report is made: no flag pending, the start-up control word in force.
TEST_P(X87ResetTest, TheUnitIsResetBeforeTheReport) {
#if MIXCALC_SOFT_FLOAT
  GTEST_SKIP() << "the software unit keeps no state to reset";
#else
  const ResetCase& c = GetParam();
  const Outcome outcome = run([&] {
    // Runs inside the action, after start_run(), which loads the program's control word and would
    // undo the disorder made here.
    leave_x87_unit_dirty();
    c.raise();
  });
  EXPECT_EQ(outcome.exit_code, 1);
  // Without a report the two recorded register values below would mean nothing, so the test stops
  // here.
  ASSERT_TRUE(scripted_platform().report_began);
  constexpr std::uint16_t kExceptionFlags = 0x3F;
  constexpr std::uint16_t kErrorSummary = 0x80;
  // A unit left dirty would show at least 0x81: the invalid flag in bit 0 and the error summary in
  // bit 7. Other status bits, such as the condition codes, are left out of the comparison.
  EXPECT_EQ(scripted_platform().x87_status_at_report & (kExceptionFlags | kErrorSummary), 0)
      << std::hex << scripted_platform().x87_status_at_report;
  // Bit 6 is reserved and reads back as 1 on some processors.
  EXPECT_EQ(scripted_platform().x87_control_at_report & ~0x40, arithmetic::kControlWord)
      << std::hex << scripted_platform().x87_control_at_report;
#endif
}

// One row for each way into the handler used in these tests: a fault record, a failed status check
// and an error raised directly by kind. A new way in needs a row here, since the reset has to
// happen on that path too.
const ResetCase kResetCases[] = {
    {"PlatformFault", [] { ErrorTerminationTest::fault(platform::kFaultFloatDivideByZero); }},
    {"InOutFault",
     [] {
       console::set_io_status(console::kStatusInvalidNumericInput);
       console::check_io_status();
     }},
    {"ErrorOfAKind", [] { raise_error_of_kind(ErrorKind::kOutOfMemory, 0x402000); }},
};
INSTANTIATE_TEST_SUITE_P(EveryWayIn, X87ResetTest, ::testing::ValuesIn(kResetCases),
                         row_name<ResetCase>);

}  // namespace
}  // namespace mixcalc::errors
