#include "dialogue/mixing_dialogue.h"

#include <cstdint>

#include "arithmetic/extended.h"
#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "dialogue/dialogue_texts.h"
#include "errors/run.h"
#include "platform/platform.h"

namespace mixcalc::dialogue {
namespace {

using arithmetic::Extended;

constexpr std::uint32_t kCyrillicCodePage = 1251;

constexpr std::int32_t kFigureWidth = 0;
constexpr std::int32_t kFigurePrecision = 2;

// The figures have static lifetime and start at 0, as the program's data does: they belong to
// the run, not to a call, and keep their last stored value when a fault cuts the dialogue short.
// Locals would write the same bytes, since each figure is stored before it is read.
double v1 = 0;
double t1 = 0;
double v2 = 0;
double t2 = 0;
double v = 0;
double t = 0;

template <std::size_t N>
void write_text(console::OutputStream& out, const char (&text)[N]) {
  out.write_text(text, static_cast<std::int32_t>(N - 1), 0);
}

// Always inlined: a fault's place (the report's address) must be its own statement's, never that
// of one copy shared by both prompts or both reads, whatever the optimiser would choose.
[[gnu::always_inline]] inline void prompt(const char (&text)[42]) {
  console::OutputStream& out = console::standard_output();
  write_text(out, text);
  out.end_statement();
  console::check_io_status();
}

// Each figure is stored as soon as it is read: one too large for a double traps at its store,
// before the next figure is read.
[[gnu::always_inline]] inline void read_pair(double& volume, double& temperature) {
  console::InputStream& in = console::standard_input();
  volume = arithmetic::store_double(console::read_figure(in));
  temperature = arithmetic::store_double(console::read_figure(in));
  console::skip_line(in);
  console::check_io_status();
}

}  // namespace

void run_mixing_dialogue() {
  platform::set_console_input_code_page(kCyrillicCodePage);
  platform::set_console_output_code_page(kCyrillicCodePage);

  prompt(kFirstPrompt);
  read_pair(v1, t1);
  prompt(kSecondPrompt);
  read_pair(v2, t2);

  // Every step in extended precision, each rounded once; the divisor is the stored volume.
  v = arithmetic::store_double(Extended::from_double(v1) + Extended::from_double(v2));
  const Extended heat1 = Extended::from_double(v1) * Extended::from_double(t1);
  const Extended heat2 = Extended::from_double(v2) * Extended::from_double(t2);
  t = arithmetic::store_double((heat1 + heat2) / Extended::from_double(v));

  console::OutputStream& out = console::standard_output();
  write_text(out, kVolumeLabel);
  out.write_figure(v, kFigureWidth, kFigurePrecision);
  write_text(out, kTemperatureLabel);
  out.write_figure(t, kFigureWidth, kFigurePrecision);
  out.write_line_end();
  console::check_io_status();

  console::skip_line(console::standard_input());
  console::check_io_status();

  // Output that cannot be written must not end in a silent exit code 0.
  out.flush();
  console::check_io_status();
}

void run_program() {
  errors::start_run();
  run_mixing_dialogue();
  errors::end_run(0);
}

}  // namespace mixcalc::dialogue
