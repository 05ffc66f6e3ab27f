/*
 * Checks that a fault code, a memory error kind or an input/output status becomes an exception
 * object of the right class and message. One table feeds two tests: the first builds the object
 * from a fault record, the second asks for the kind and its runtime error number without building
 * anything. The message texts are looked up before an object is made, by the fixture or by the
 * test itself. Objects are built inside an ErrorStorage local to the test, so the test ends them
 * with an explicit destructor call.
 */
#include "errors/error_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault_codes.h"
#include "tests/support/scripted_platform.h"

namespace mixcalc::errors {
namespace {

// One kind as a platform fault selects it.
struct KindCase {
  const char* name;
  std::uint32_t code;
  ErrorKind kind;
  const char* class_name;
  // Held without the final period, which belongs to the printed report and not to the object's
  // message.
  const char* message;
  // Not unique to a kind: integer and floating point division by zero both give 200.
  int runtime_error;
};

// Several codes can share a kind: 0xC0000090, 0xC0000092 and 0xC000008F all select kInvalidOp and
// 207. The last two rows fall to kExternalException, whose message carries the code itself in hex,
// so 0xE0001234 reads "External exception E0001234".
const KindCase kKindCases[] = {
    {"IntegerDivideByZero", 0xC0000094, ErrorKind::kDivByZero, "EDivByZero", "Division by zero",
     200},
    {"ArrayBounds", 0xC000008C, ErrorKind::kRangeError, "ERangeError", "Range check error", 201},
    {"IntegerOverflow", 0xC0000095, ErrorKind::kIntOverflow, "EIntOverflow", "Integer overflow",
     215},
    {"InvalidOperation", 0xC0000090, ErrorKind::kInvalidOp, "EInvalidOp",
     "Invalid floating point operation", 207},
    {"StackCheck", 0xC0000092, ErrorKind::kInvalidOp, "EInvalidOp",
     "Invalid floating point operation", 207},
    {"InexactResult", 0xC000008F, ErrorKind::kInvalidOp, "EInvalidOp",
     "Invalid floating point operation", 207},
    {"FloatDivideByZero", 0xC000008E, ErrorKind::kZeroDivide, "EZeroDivide",
     "Floating point division by zero", 200},
    {"FloatOverflow", 0xC0000091, ErrorKind::kOverflow, "EOverflow", "Floating point overflow",
     205},
    {"FloatUnderflow", 0xC0000093, ErrorKind::kUnderflow, "EUnderflow", "Floating point underflow",
     206},
    {"DenormalOperand", 0xC000008D, ErrorKind::kUnderflow, "EUnderflow", "Floating point underflow",
     206},
    {"AccessViolation", 0xC0000005, ErrorKind::kAccessViolation, "EAccessViolation",
     "Access violation at address 00401234. Write of address 00000020", 216},
    {"PrivilegedInstruction", 0xC0000096, ErrorKind::kPrivilege, "EPrivilege",
     "Privileged instruction", 218},
    {"ControlC", 0xC000013A, ErrorKind::kControlC, "EControlC", "Control-C hit", 217},
    {"StackOverflow", 0xC00000FD, ErrorKind::kStackOverflow, "EStackOverflow", "Stack overflow",
     202},
    {"IllegalInstruction", 0xC000001D, ErrorKind::kExternalException, "EExternalException",
     "External exception C000001D", 255},
    {"SoftwareCode", 0xE0001234, ErrorKind::kExternalException, "EExternalException",
     "External exception E0001234", 255},
};

class ErrorKindTest : public ::testing::TestWithParam<KindCase> {
 protected:
  void SetUp() override {
    testing::reset_scripted_platform();
    look_up_error_texts();
  }
};

// The object made from a fault is of the kind's class, carries its message and holds the record.
TEST_P(ErrorKindTest, AFaultBecomesAnObjectOfItsKind) {
  const KindCase& c = GetParam();
  // The same address and info words go with each code, but in this table just the access
  // violation's message shows them: 0x401234 gives "address 00401234", kAccessWrite gives "Write
  // of" and 0x20 gives "address 00000020".
  const platform::FaultRecord fault{c.code, 0x401234, 2, {platform::kAccessWrite, 0x20}};
  ErrorStorage storage;
  Exception* error = make_error_from_fault(fault, storage);
  EXPECT_STREQ(error->class_name(), c.class_name);
  EXPECT_STREQ(error->message(), c.message);
  // The cast succeeds only for a class derived from EExternal, the base that gives access to the
  // fault record. The assertion stops the test before a null pointer is followed.
  const auto* external = dynamic_cast<const EExternal*>(error);
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->fault().code, c.code);
  EXPECT_EQ(external->fault().address, fault.address);
  EXPECT_EQ(external->fault().info_count, 2u);
  EXPECT_EQ(external->fault().info[0], fault.info[0]);
  EXPECT_EQ(external->fault().info[1], fault.info[1]);
  // The object lies in `storage`, so its destructor is called by hand and no delete follows.
  error->~Exception();
}

TEST_P(ErrorKindTest, TheKindAndItsRuntimeErrorNumber) {
  const KindCase& c = GetParam();
  EXPECT_EQ(kind_of_fault(c.code), c.kind);
  EXPECT_EQ(runtime_error_number(c.kind), c.runtime_error);
}

// GoogleTest needs these names to be unique within the suite and made of letters, digits and
// underscores, so a new row's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(EveryFaultKind, ErrorKindTest, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kinds that no fault code selects: the memory errors.
TEST(MemoryErrorKindTest, EachIsMadeOfItsOwnClassWithItsNumber) {
  struct Case {
    ErrorKind kind;
    const char* class_name;
    const char* message;
    int runtime_error;
  };
  const Case cases[] = {
      {ErrorKind::kOutOfMemory, "EOutOfMemory", "Out of memory", 203},
      {ErrorKind::kInvalidPointer, "EInvalidPointer", "Invalid pointer operation", 204},
  };
  // No fixture does this here, and the messages compared below depend on it.
  look_up_error_texts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.class_name);
    ErrorStorage storage;
    Exception* error = make_error_of_kind(c.kind, storage);
    EXPECT_STREQ(error->class_name(), c.class_name);
    EXPECT_STREQ(error->message(), c.message);
    // Memory errors are checked for the base EHeapException, where the fault kinds above are
    // checked for EExternal.
    EXPECT_NE(dynamic_cast<const EHeapException*>(error), nullptr);
    EXPECT_EQ(runtime_error_number(c.kind), c.runtime_error);
    error->~Exception();
  }
}

// An input/output error holds the status that made it, whichever message the status selects.
TEST(InOutErrorTest, HoldsItsStatus) {
  struct Case {
    std::int32_t status;
    const char* message;
  };
  // Statuses 5 and 106 have messages of their own; 104 and -7 do not, so the number goes into the
  // general text with its sign kept.
  const Case cases[] = {
      {5, "File access denied"},
      {106, "Invalid numeric input"},
      {104, "I/O error 104"},
      {-7, "I/O error -7"},
  };
  look_up_error_texts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ErrorStorage storage;
    Exception* error = make_in_out_error(c.status, storage);
    EXPECT_STREQ(error->class_name(), "EInOutError");
    EXPECT_STREQ(error->message(), c.message);
    const auto* in_out = dynamic_cast<const EInOutError*>(error);
    ASSERT_NE(in_out, nullptr);
    EXPECT_EQ(in_out->error_code(), c.status);
    error->~Exception();
  }
}

}  // namespace
}  // namespace mixcalc::errors
