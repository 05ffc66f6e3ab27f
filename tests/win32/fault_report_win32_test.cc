// The report of faults that only Windows raises in this program, made by the real top-level
// handler. The executable is built as mixcalc.exe, so the module named in the report is the one a
// user would see. Each case runs in a child process started with "--trigger NAME": the child starts
// the run as the program does and then faults; the parent compares standard error byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "errors/error_termination.h"
#include "errors/run.h"
#include "platform/platform.h"
#include "tests/win32/emulated_processor.h"
#include "tests/win32/win32_test_support.h"

// Faulting instructions at known places: each label marks the instruction that faults, so the
// expected fault address is exact. Linked without a relocatable base, the child has the parent's.
extern "C" void fault_by_read() asm("fault_by_read");
extern "C" void fault_by_write() asm("fault_by_write");
extern "C" void fault_by_division() asm("fault_by_division");
extern "C" const char division_instruction[] asm("division_instruction");
extern "C" void fault_by_illegal_instruction() asm("fault_by_illegal_instruction");
asm(R"(
  .text
  .globl fault_by_read
fault_by_read:
  movl 0x10, %eax
  ret
  .globl fault_by_write
fault_by_write:
  movl %eax, 0x20
  ret
  .globl fault_by_division
fault_by_division:
  xorl %ecx, %ecx
  movl $7, %eax
  cltd
  .globl division_instruction
division_instruction:
  idivl %ecx
  ret
  .globl fault_by_illegal_instruction
fault_by_illegal_instruction:
  ud2
  ret
)");

namespace mixcalc {
namespace {

constexpr DWORD kUnlistedCode = 0xE0001234;

void call_through_null_pointer() {
  void (*volatile target)() = nullptr;
  target();
}

void raise_unlisted_code() { RaiseException(kUnlistedCode, 0, 0, nullptr); }

using win32_test::overflow_stack;

struct Trigger {
  const char* name;
  void (*fault)();
};

const Trigger kTriggers[] = {
    {"read", fault_by_read},
    {"write", fault_by_write},
    {"null-call", call_through_null_pointer},
    {"division", fault_by_division},
    {"illegal", fault_by_illegal_instruction},
    {"unlisted", raise_unlisted_code},
    {"stack", overflow_stack},
};

using win32_test::ReportParts;
using win32_test::split_report;
using win32_test::visible;

win32_test::ProcessRun run_child(const char* trigger) {
  char program[MAX_PATH + 1];
  GetModuleFileNameA(nullptr, program, sizeof program);
  return win32_test::run_process(program, std::string("--trigger ") + trigger, {});
}

// Upper-case hexadecimal, at least eight digits.
std::string hex8(std::uintptr_t value) {
  char text[2 * sizeof value + 1];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
  return text;
}

std::uintptr_t address_of(const void* code) { return reinterpret_cast<std::uintptr_t>(code); }

std::uintptr_t offset_in_program(const void* code) {
  return address_of(code) - address_of(GetModuleHandleA(nullptr));
}

TEST(FaultReportWin32, ProgramIsNamedAsTheReportsExpect) {
  char program[MAX_PATH + 1];
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string path = program;
  ASSERT_GE(path.size(), 12u);
  EXPECT_EQ(path.substr(path.size() - 12), "\\mixcalc.exe");
}

TEST(FaultReportWin32, ReportsNameTheFaultExactly) {
  struct Case {
    const char* trigger;
    std::string err;
  };
  const std::uintptr_t read_at = address_of(reinterpret_cast<const void*>(fault_by_read));
  const std::uintptr_t write_at = address_of(reinterpret_cast<const void*>(fault_by_write));
  const Case cases[] = {
      {"read", "Exception EAccessViolation in module mixcalc.exe at " +
                   hex8(offset_in_program(reinterpret_cast<const void*>(fault_by_read))) + ".\r\n" +
                   "Access violation at address " + hex8(read_at) +
                   " in module 'mixcalc.exe'. Read of address 00000010.\r\n\r\n"},
      {"write", "Exception EAccessViolation in module mixcalc.exe at " +
                    hex8(offset_in_program(reinterpret_cast<const void*>(fault_by_write))) +
                    ".\r\n" + "Access violation at address " + hex8(write_at) +
                    " in module 'mixcalc.exe'. Write of address 00000020.\r\n\r\n"},
      // Address 0 lies in no module: the program's name and a field of 0 stand in for it, and the
      // execute access reads as "Write".
      {"null-call",
       "Exception EAccessViolation in module mixcalc.exe at 00000000.\r\n"
       "Access violation at address 00000000. Write of address 00000000.\r\n\r\n"},
      {"division", "Exception EDivByZero in module mixcalc.exe at " +
                       hex8(offset_in_program(division_instruction)) +
                       ".\r\nDivision by zero.\r\n\r\n"},
      {"illegal",
       "Exception EExternalException in module mixcalc.exe at " +
           hex8(offset_in_program(reinterpret_cast<const void*>(fault_by_illegal_instruction))) +
           ".\r\nExternal exception C000001D.\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    const win32_test::ProcessRun run = run_child(c.trigger);
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err) << visible(run.err);
  }
}

TEST(FaultReportWin32, UnlistedCodeRaisedOnPurposeIsAnExternalException) {
  // The system raises it from inside RaiseException, which lives in kernelbase.dll (kernel32.dll
  // only forwards to it).
  HMODULE library = GetModuleHandleA("kernelbase.dll");
  if (library == nullptr) library = GetModuleHandleA("kernel32.dll");
  const auto raise = reinterpret_cast<std::uintptr_t>(GetProcAddress(library, "RaiseException"));
  std::uintptr_t base = 0;
  char path[MAX_PATH + 1];
  ASSERT_TRUE(platform::find_module(raise, &base, path, sizeof path));
  const char* name = std::strrchr(path, '\\');
  ASSERT_NE(name, nullptr);

  const win32_test::ProcessRun run = run_child("unlisted");
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "");
  ReportParts parts;
  ASSERT_TRUE(split_report(run.err, &parts)) << visible(run.err);
  EXPECT_EQ(parts.class_name, "EExternalException");
  EXPECT_EQ(parts.module, name + 1);
  EXPECT_GE(parts.address_field, raise - base);
  EXPECT_LT(parts.address_field, raise - base + 0x400);
  EXPECT_EQ(parts.second_line, "External exception E0001234.");
}

TEST(FaultReportWin32, StackOverflowIsReported) {
  const win32_test::ProcessRun run = run_child("stack");
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "");
  ReportParts parts;
  ASSERT_TRUE(split_report(run.err, &parts)) << visible(run.err);
  EXPECT_EQ(parts.class_name, "EStackOverflow");
  // The overflow is met in the program's own code: the recursion or its stack probe.
  EXPECT_EQ(parts.module, "mixcalc.exe");
  const auto* image = reinterpret_cast<const IMAGE_DOS_HEADER*>(GetModuleHandleA(nullptr));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const char*>(image) + image->e_lfanew);
  EXPECT_LT(parts.address_field, headers->OptionalHeader.SizeOfImage);
  EXPECT_EQ(parts.second_line, "Stack overflow.");
}

}  // namespace
}  // namespace mixcalc

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--trigger") == 0) {
    for (const mixcalc::Trigger& trigger : mixcalc::kTriggers) {
      if (std::strcmp(argv[2], trigger.name) != 0) continue;
      mixcalc::errors::start_run();
      trigger.fault();
      mixcalc::errors::end_run(0);
    }
    return 2;
  }
  if (win32_test::skipped_on_emulated_processor()) {
    return win32_test::kSkippedExit;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
