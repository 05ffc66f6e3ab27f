// The console's code pages as the built mixcalc.exe leaves them. The console is shared with the
// parent and every later program in it: the program sets code page 1251 for its dialogue and must
// put back the code pages that it found, on every way out that it controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "tests/win32/emulated_processor.h"
#include "tests/win32/win32_test_support.h"

namespace mixcalc {
namespace {

using win32_test::Sink;
using win32_test::Source;

// Neither is 1251, and they differ, so that each is seen to come back on its own.
constexpr UINT kInputCodePage = 437;
constexpr UINT kOutputCodePage = 850;

std::string program_path() { return win32_test::built_program_path(MIXCALC_PROGRAM_FROM_TEST); }

// A console of the test's own when it has none, with the code pages set to known values; the
// child processes share it.
class ConsoleCodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetConsoleCP() == 0) AllocConsole();
    if (GetConsoleCP() == 0) {
      // Wine gives a console only to a program at a terminal; the build runs these tests once
      // more at one, where they must not be left out.
      if (std::getenv("MIXCALC_CONSOLE_REQUIRED") != nullptr) FAIL() << "no console at a terminal";
      GTEST_SKIP() << "no console here: the program is not at a terminal";
    }
    ASSERT_TRUE(SetConsoleCP(kInputCodePage));
    ASSERT_TRUE(SetConsoleOutputCP(kOutputCodePage));
  }

  static ::testing::AssertionResult code_pages_are_as_found() {
    const UINT input = GetConsoleCP();
    const UINT output = GetConsoleOutputCP();
    if (input == kInputCodePage && output == kOutputCodePage) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the console's code pages are " << input << " and " << output
           << " after the run, not " << kInputCodePage << " and " << kOutputCodePage;
  }
};

struct WayOut {
  const char* name;
  const char* arguments;
  Source input;
  const char* typed;
  Sink output;
  DWORD exit_code;
  bool needs_x87_traps;
};

void PrintTo(const WayOut& row, std::ostream* out) { *out << row.name; }

class ConsoleCodePageWayOutTest : public ConsoleCodePageTest,
                                  public ::testing::WithParamInterface<WayOut> {};

TEST_P(ConsoleCodePageWayOutTest, AreThoseFoundOnceTheRunHasEnded) {
  const WayOut& row = GetParam();
  if (row.needs_x87_traps && win32_test::on_emulated_processor())
    GTEST_SKIP() << "no x87 exceptions under the emulator";
  const auto run =
      win32_test::run_process(program_path(), row.arguments, {row.input, row.typed, row.output});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, row.exit_code) << win32_test::visible(run.err);
  EXPECT_TRUE(code_pages_are_as_found());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConsoleCodePageWayOutTest,
    ::testing::Values(
        WayOut{"normal_end", "", Source::kFile, "2 20\r\n3 70\r\n\r\n", Sink::kPipe, 0, false},
        WayOut{"a_bad_figure", "", Source::kPipe, "1,5 20\r\n", Sink::kPipe, 1, false},
        WayOut{"a_division_by_zero", "", Source::kFile, "1 10\r\n-1 20\r\n\r\n", Sink::kFile, 1,
               true},
        WayOut{"no_standard_output", "", Source::kPipe, "", Sink::kNone, 1, false},
        WayOut{"reader_of_standard_output_gone", "", Source::kFile, "2 20\r\n3 70\r\n\r\n",
               Sink::kGoneReader, 1, false},
        // The help text sets no code page, so there is nothing to put back.
        WayOut{"help_text", "--help", Source::kFile, "", Sink::kPipe, 0, false}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// A dialogue started in the test's console, waiting for its figures on a pipe that the test
// holds.
struct WaitingDialogue {
  win32_test::OwnedHandle process;
  win32_test::OwnedHandle writer;  // the program's standard input
};

::testing::AssertionResult start_waiting_dialogue(WaitingDialogue* dialogue) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    return ::testing::AssertionFailure() << "CreatePipe: " << GetLastError();
  }
  win32_test::OwnedHandle reader(read_end);
  dialogue->writer = win32_test::OwnedHandle(write_end);
  SetHandleInformation(dialogue->writer.get(), HANDLE_FLAG_INHERIT, 0);
  win32_test::OwnedHandle output(CreateFileA("NUL", GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                             OPEN_EXISTING, 0, nullptr));

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = reader.get();
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  std::string command = "\"" + program_path() + "\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program_path().c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return ::testing::AssertionFailure() << "CreateProcessA: " << GetLastError();
  }
  dialogue->process = win32_test::OwnedHandle(process.hProcess);
  CloseHandle(process.hThread);

  // Bounded, so that a program that never sets them fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((GetConsoleCP() != 1251 || GetConsoleOutputCP() != 1251) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (GetConsoleCP() != 1251 || GetConsoleOutputCP() != 1251) {
    return ::testing::AssertionFailure() << "the dialogue's code pages are " << GetConsoleCP()
                                         << " and " << GetConsoleOutputCP() << ", not 1251";
  }
  return ::testing::AssertionSuccess();
}

// While the dialogue waits for its figures the console is in code page 1251: the rows above see
// the pages come back, not pages that were never changed.
TEST_F(ConsoleCodePageTest, AreTheDialoguesWhileItRuns) {
  WaitingDialogue dialogue;
  ASSERT_TRUE(start_waiting_dialogue(&dialogue));

  const char kTyped[] = "2 20\r\n3 70\r\n\r\n";
  DWORD written = 0;
  WriteFile(dialogue.writer.get(), kTyped, sizeof kTyped - 1, &written, nullptr);
  dialogue.writer.reset();
  ASSERT_EQ(WaitForSingleObject(dialogue.process.get(), 60000), WAIT_OBJECT_0);
  DWORD exit_code = 0;
  GetExitCodeProcess(dialogue.process.get(), &exit_code);
  EXPECT_EQ(exit_code, 0u);
  EXPECT_TRUE(code_pages_are_as_found());
}

// Set once the test's own Ctrl+C has reached its handler.
HANDLE ctrl_c_seen = nullptr;

// The test's own answer to Ctrl+C, which reaches every process of the console: it goes on. The
// system calls it on a thread of its own, which may run after the program has ended: the handler
// stays until it has been called, or the system's default action would end the test in silence.
BOOL WINAPI outlive_ctrl_c(DWORD) {
  SetEvent(ctrl_c_seen);
  return TRUE;
}

// Ctrl+C at a prompt ends the program by the system's default action, which puts back nothing
// itself. (Its exit code is the system's own, and Wine's differs from Windows'. Ctrl+Break and
// the closing of the window take the same way out, but Wine can send neither: it refuses
// Ctrl+Break with error 6.)
TEST_F(ConsoleCodePageTest, AreThoseFoundAfterCtrlC) {
  WaitingDialogue dialogue;
  ASSERT_TRUE(start_waiting_dialogue(&dialogue));
  win32_test::OwnedHandle seen(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ctrl_c_seen = seen.get();
  ASSERT_TRUE(SetConsoleCtrlHandler(outlive_ctrl_c, TRUE));
  const BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);  // to the whole console
  const DWORD sent_error = GetLastError();
  const DWORD waited = WaitForSingleObject(dialogue.process.get(), 60000);
  const DWORD handled = sent ? WaitForSingleObject(seen.get(), 60000) : WAIT_FAILED;
  SetConsoleCtrlHandler(outlive_ctrl_c, FALSE);
  ASSERT_TRUE(sent) << sent_error;
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program outlived Ctrl+C";
  ASSERT_EQ(handled, WAIT_OBJECT_0) << "the test's own handler never saw Ctrl+C";
  EXPECT_TRUE(code_pages_are_as_found());
}

}  // namespace
}  // namespace mixcalc
