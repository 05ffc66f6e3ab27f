// The Windows program at a real console. Wine gives a program whose standard input and output are a
// pseudo-terminal a console of its own, with the code pages of the locale it runs in; what comes
// out of the terminal is Wine's rendering of that console, so the screen's text is compared, not
// the program's bytes. Standard error stays a pipe, where the report's bytes are exact.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "expected_texts.h"
#include "program_under_test.h"
#include "run_program.h"
#include "tests/support/row_name.h"

namespace mixcalc::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The screen's text: escape sequences dropped, except "cursor forward n", which stands for n
// blanks; CR dropped, so that each line ends in LF.
std::string screen_text(std::string_view rendered) {
  std::string text;
  std::size_t i = 0;
  while (i < rendered.size()) {
    const char byte = rendered[i];
    if (byte == '\x1B' && i + 1 < rendered.size() && rendered[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < rendered.size() && !(rendered[end] >= '@' && rendered[end] <= '~')) ++end;
      if (end == rendered.size()) break;  // the rest of the sequence is still to come
      if (rendered[end] == 'C') {
        const std::string_view count = rendered.substr(i + 2, end - i - 2);
        text.append(count.empty() ? 1 : std::stoul(std::string(count)), ' ');
      }
      i = end + 1;
    } else {
      if (byte != '\r') text += byte;
      ++i;
    }
  }
  return text;
}

// Waits until the screen shows exactly `expected`; more, or other text, fails at once.
::testing::AssertionResult screen_shows(Program& program, const std::string& expected) {
  const Clock::time_point deadline = Clock::now() + wait_bound();
  std::string shown;
  for (;;) {
    const bool running = program.running();
    shown = screen_text(program.output());
    if (shown == expected) return ::testing::AssertionSuccess();
    if (!expected.starts_with(shown) || !running || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ::testing::AssertionFailure()
         << "the screen shows " << escaped(shown) << "\n  expected " << escaped(expected)
         << (program.running() ? "" : "\n  and the program " + program.finish().describe());
}

struct ConsoleLocale {
  const char* name;
  const char* variable;
};

constexpr ConsoleLocale kLocales[] = {
    {"C.UTF-8: ANSI 1252, OEM 437", "LANG=C.UTF-8"},
    {"ru_RU.UTF-8: ANSI 1251, OEM 866", "LANG=ru_RU.UTF-8"},
};

class WineConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!program_under_test().windows) GTEST_SKIP() << "the console of a Windows program";
  }

  // Starts the program at a terminal and waits for its first prompt, and then for the console to
  // read raw keys: a line typed before that has its CR turned into LF, which the console does
  // not take as Enter. A start in which the loader wrote nothing at all is retried.
  void start(const ConsoleLocale& locale) {
    for (int attempt = 0;; ++attempt) {
      program_.emplace(e2e::Setup{.input = Input::kTerminal,
                                  .output = Output::kTerminal,
                                  .spawn = {.environment = {locale.variable}}});
      ::testing::AssertionResult shown = screen_shows(*program_, first_);
      if (!shown && !program_->running() && program_->output().empty() &&
          program_->error().empty() && attempt < kLoaderRetries) {
        note_loader_retry(locale.name);
        continue;
      }
      ASSERT_TRUE(shown) << "before any input";
      ASSERT_TRUE(program_->wait_for_raw_terminal());
      return;
    }
  }

  const std::string first_ = std::string(kTerminalFirstPrompt);
  const std::string second_ = std::string(kTerminalSecondPrompt);
  std::optional<Program> program_;
};

class ConsoleLocaleTest : public WineConsoleTest,
                          public ::testing::WithParamInterface<ConsoleLocale> {};

TEST_P(ConsoleLocaleTest, PromptsAndAnswerAppearAsTheDialogueGoes) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  // The console echoes what is typed; Enter moves to the next line.
  std::string screen = first_ + "2 20\n" + second_;
  program_->type("2 20\r");
  ASSERT_TRUE(screen_shows(*program_, screen));
  screen += "3 70\n" + screen_text(answer_line("5.00", "50.00"));
  program_->type("3 70\r");
  ASSERT_TRUE(screen_shows(*program_, screen));
  EXPECT_TRUE(program_->running()) << "the final Enter is still to come";
  program_->type("\r");
  Outcome outcome = program_->finish();
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(same_bytes(screen_text(outcome.output), screen + "\n"));
  EXPECT_TRUE(same_bytes(outcome.error, ""));
}

TEST_P(ConsoleLocaleTest, BadFigureEndsTheRunWithTheReport) {
  ASSERT_NO_FATAL_FAILURE(start(GetParam()));
  program_->type("1,5 20\r");
  Outcome outcome = program_->finish();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(screen_text(outcome.output), first_ + "1,5 20\n"));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "Invalid numeric input."));
}

INSTANTIATE_TEST_SUITE_P(Locales, ConsoleLocaleTest, ::testing::ValuesIn(kLocales),
                         testing::RowName());

// The module field is the only text of the report outside ASCII: the file name comes in the ANSI
// code page (1251: D1 EC E5 F1 FC) and is written in the OEM one (866).
TEST_F(WineConsoleTest, ModuleFieldIsConvertedFromAnsiToOem) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "mixcalc-console-copy";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / "Смесь.exe";
  std::filesystem::copy_file(program_under_test().command.back(), copy,
                             std::filesystem::copy_options::overwrite_existing);
  Outcome outcome = run({.input_bytes = "1,5 20\r\n",
                         .spawn = {.command = {program_under_test().command.front(), copy},
                                   .environment = {"LANG=ru_RU.UTF-8"}}});
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_TRUE(same_bytes(outcome.output, kFirstPrompt));
  EXPECT_TRUE(is_report(outcome.error, "EInOutError", "Invalid numeric input.",
                        "\x91\xAC\xA5\xE1\xEC.exe"));
}

}  // namespace
}  // namespace mixcalc::e2e
