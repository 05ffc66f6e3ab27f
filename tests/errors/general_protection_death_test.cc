// General-protection faults on x86-64 Linux: an instruction that only the kernel may run, and an
// address outside the canonical range. Both come as a SIGSEGV that tells no address; the handler
// tells them apart by the faulting instruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arithmetic/x87.h"
#include "errors/error_termination.h"
#include "errors/run.h"

namespace mixcalc::errors {
namespace {

// Operands for the string and port instructions; the fault comes before either is used.
std::uint8_t scratch[16];
// The operand of lgdt is ten bytes in 64-bit mode, a 16-bit limit with a 64-bit base right behind
// it. Without the packing the compiler would align base to offset 8 and leave six bytes of padding
// after limit, and the layout would no longer be the one the instruction is defined to read.
struct [[gnu::packed]] TableRegister {
  std::uint16_t limit;
  std::uint64_t base;
} table_register;

// One row of the test: a function that raises the fault and the two parts of the report that
// differ between faults. The rest of the report's text is the same for all rows and stands in the
// test itself.
struct GeneralProtectionCase {
  // Only labels a failure in the trace. It never runs as code or enters the pattern, so it may
  // hold blanks and commas.
  const char* name;
  // A plain function pointer, so a row's lambda may capture nothing; operands must be constants or
  // the statics above.
  void (*fault)();
  const char* class_name;
  // A regular expression and not plain text: a full stop has to be escaped. It leaves out the line
  // end, which the test appends together with the closing anchor.
  const char* message;
};

// The doubled backslash leaves one in the string, so the expression asks for a real full stop
// where a bare one would match any character.
constexpr char kPrivileged[] = "Privileged instruction\\.";

// Every opcode that the handler takes for a privileged instruction, and one that it must not.
const GeneralProtectionCase kCases[] = {
    {"hlt", [] { asm volatile("hlt"); }, "EPrivilege", kPrivileged},
    {"fs hlt", [] { asm volatile(".byte 0x64, 0xF4"); }, "EPrivilege", kPrivileged},
    {"cli", [] { asm volatile("cli"); }, "EPrivilege", kPrivileged},
    {"sti", [] { asm volatile("sti"); }, "EPrivilege", kPrivileged},
    {"insb", [] { asm volatile("insb"
                               :
                               : "D"(scratch), "d"(0x80)
                               : "memory"); }, "EPrivilege",
     kPrivileged},
    {"insl", [] { asm volatile("insl"
                               :
                               : "D"(scratch), "d"(0x80)
                               : "memory"); }, "EPrivilege",
     kPrivileged},
    {"outsb", [] { asm volatile("outsb"
                                :
                                : "S"(scratch), "d"(0x80)); }, "EPrivilege", kPrivileged},
    {"outsl", [] { asm volatile("outsl"
                                :
                                : "S"(scratch), "d"(0x80)); }, "EPrivilege", kPrivileged},
    {"in al, imm8", [] { asm volatile("inb $0x80, %%al"
                                      :
                                      :
                                      : "eax"); }, "EPrivilege", kPrivileged},
    {"in eax, imm8", [] { asm volatile("inl $0x80, %%eax"
                                       :
                                       :
                                       : "eax"); }, "EPrivilege",
     kPrivileged},
    {"out imm8, al", [] { asm volatile("outb %%al, $0x80"
                                       :
                                       : "a"(0)); }, "EPrivilege",
     kPrivileged},
    {"out imm8, eax", [] { asm volatile("outl %%eax, $0x80"
                                        :
                                        : "a"(0)); }, "EPrivilege",
     kPrivileged},
    {"in al, dx", [] { asm volatile("inb %%dx, %%al"
                                    :
                                    : "d"(0x80)
                                    : "eax"); }, "EPrivilege",
     kPrivileged},
    {"in eax, dx", [] { asm volatile("inl %%dx, %%eax"
                                     :
                                     : "d"(0x80)
                                     : "eax"); }, "EPrivilege",
     kPrivileged},
    {"out dx, al", [] { asm volatile("outb %%al, %%dx"
                                     :
                                     : "a"(0), "d"(0x80)); }, "EPrivilege",
     kPrivileged},
    {"out dx, eax", [] { asm volatile("outl %%eax, %%dx"
                                      :
                                      : "a"(0), "d"(0x80)); }, "EPrivilege",
     kPrivileged},
    {"lldt", [] { asm volatile("lldt %0"
                               :
                               : "r"(std::uint16_t{0})); }, "EPrivilege", kPrivileged},
    {"lgdt", [] { asm volatile("lgdt %0"
                               :
                               : "m"(table_register)); }, "EPrivilege", kPrivileged},
    {"clts", [] { asm volatile("clts"); }, "EPrivilege", kPrivileged},
    {"invd", [] { asm volatile("invd"); }, "EPrivilege", kPrivileged},
    {"wbinvd", [] { asm volatile("wbinvd"); }, "EPrivilege", kPrivileged},
    {"mov from cr0",
     [] {
       // A move from a control register always has a 64-bit operand in long mode, so the variable
       // must be 64 bits wide for the assembler to get a matching register. It is never filled,
       // since the instruction faults first.
       std::uint64_t value;
       asm volatile("mov %%cr0, %0" : "=r"(value));
     },
     "EPrivilege", kPrivileged},
    {"mov from dr0",
     [] {
       // As for the control register, the width picks a 64-bit register and the value is never
       // read.
       std::uint64_t value;
       asm volatile("mov %%dr0, %0" : "=r"(value));
     },
     "EPrivilege", kPrivileged},
    {"mov to cr0", [] { asm volatile("mov %0, %%cr0"
                                     :
                                     : "r"(std::uint64_t{0})); }, "EPrivilege",
     kPrivileged},
    {"mov to dr7", [] { asm volatile("mov %0, %%dr7"
                                     :
                                     : "r"(std::uint64_t{0})); }, "EPrivilege",
     kPrivileged},
    {"wrmsr", [] { asm volatile("wrmsr"
                                :
                                : "c"(0x10), "a"(0), "d"(0)); }, "EPrivilege",
     kPrivileged},
    {"rdmsr", [] { asm volatile("rdmsr"
                                :
                                : "c"(0x10)
                                : "eax", "edx"); }, "EPrivilege",
     kPrivileged},
    // An ordinary read of a non-canonical address: an access violation whose accessed address,
    // which the processor does not tell, shows with all bits set.
    {"non-canonical read",
     [] { static_cast<void>(*reinterpret_cast<volatile int*>(0x8000000000000000ULL)); },
     "EAccessViolation",
     "Access violation at address [0-9A-F]{8,} in module 'errors_fault_test'\\. "
     "Read of address FFFFFFFFFFFFFFFF\\."},
};

// Runs every row in a child process of its own, because a reported fault ends the process. The
// child has to leave through an ordinary exit with code 1; one that the signal kills, or that runs
// on past the fault, fails the row.
TEST(GeneralProtectionDeathTest, EachIsReportedAsItsKind) {
  // In this style the child starts the test program anew and runs this test again up to its own
  // death test, instead of going on from a fork. The table must therefore have the same rows in
  // the same order in parent and child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const GeneralProtectionCase& c : kCases) {
    // All rows share one EXPECT_EXIT, so without the trace a failure would not say which
    // instruction it was.
    SCOPED_TRACE(c.name);
    // The anchors make the pattern cover all that the child writes to standard error, so a second
    // report or a stray line fails too. The first line takes exactly eight hex digits before its
    // full stop, while the address inside the access violation's message may have more. For hlt
    // the whole text is "Exception EPrivilege in module errors_fault_test at", eight digits and a
    // full stop, then "Privileged instruction." and an empty line.
    EXPECT_EXIT(
        {
          start_run();
          c.fault();
        },
        ::testing::ExitedWithCode(1),
        std::string("^Exception ") + c.class_name +
            " in module errors_fault_test at [0-9A-F]{8}\\.\r\n" + c.message + "\r\n\r\n$");
  }
}

}  // namespace
}  // namespace mixcalc::errors
