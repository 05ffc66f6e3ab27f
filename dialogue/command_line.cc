#include "dialogue/command_line.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

#ifndef MIXCALC_VERSION
#error "MIXCALC_VERSION must be defined by the build"
#endif

namespace mixcalc::dialogue {
namespace {

constexpr std::string_view kVersionText = "mixcalc " MIXCALC_VERSION "\n";

void write_error_text(std::string_view text) {
  const platform::Handle error = platform::get_std_handle(platform::StdStream::kError);
  if (error == platform::kInvalidHandle) return;
  // Nothing is left to tell about a failure here.
  platform::write(error, reinterpret_cast<const std::uint8_t*>(text.data()),
                  static_cast<std::int32_t>(text.size()));
}

// The text goes out in one write; a failure is told on standard error with the system's words.
int write_answer(std::string_view text) {
  // A closed standard output is handed to write as it is, so that the system names the fault.
  const platform::Handle output = platform::get_std_handle(platform::StdStream::kOutput);
  const std::int32_t error =
      platform::write(output, reinterpret_cast<const std::uint8_t*>(text.data()),
                      static_cast<std::int32_t>(text.size()));
  if (error == 0) return 0;
  char description[256];
  platform::describe_error(error, description, sizeof description);
  platform::convert_ansi_to_oem(description);
  write_error_text("mixcalc: write error: ");
  write_error_text(description);
  write_error_text("\n");
  return 1;
}

}  // namespace

CommandLineRequest read_command_line(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return CommandLineRequest::kHelp;
    if (argument == "--version" || argument == "-V") return CommandLineRequest::kVersion;
  }
  return CommandLineRequest::kDialogue;
}

void answer_command_line(int argc, const char* const* argv) {
  switch (read_command_line(argc, argv)) {
    case CommandLineRequest::kDialogue:
      return;
    case CommandLineRequest::kHelp:
      platform::fail_writes_past_size_limit();
      platform::exit_process(write_answer(kHelpText));
    case CommandLineRequest::kVersion:
      platform::fail_writes_past_size_limit();
      platform::exit_process(write_answer(kVersionText));
  }
}

}  // namespace mixcalc::dialogue
