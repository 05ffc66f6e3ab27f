#include "dialogue/mixing_dialogue.h"

#include <cstdint>

#include "arithmetic/extended.h"
#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "dialogue/dialogue_texts.h"
#include "errors/run.h"
#include "platform/fault_place.h"
#include "platform/platform.h"

namespace mixcalc::dialogue {
namespace {

using arithmetic::Extended;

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

// Where code has no addresses, a fault is reported at the place of the step that raised it
// (platform/fault_place.h); the manual page lists these numbers. Each operation that can fail has
// a place of its own, as it has an address of its own elsewhere. A pair adds 1 for the volume's
// store, 2 for the temperature's and 3 for the rest of its line; the volume of the mixture adds 1
// for the sum and 2 for its store; its temperature 1 for the sum of the heats, 2 for the division
// and 3 for the store. A figure's own conversion has the reader's place (console/input_stream.cc).
constexpr platform::Place kPlaceFirstPrompt = 0x10;
constexpr platform::Place kPlaceFirstPair = 0x20;
constexpr platform::Place kPlaceSecondPrompt = 0x30;
constexpr platform::Place kPlaceSecondPair = 0x40;
constexpr platform::Place kPlaceVolume = 0x50;
constexpr platform::Place kPlaceFirstHeat = 0x60;
constexpr platform::Place kPlaceSecondHeat = 0x70;
constexpr platform::Place kPlaceTemperature = 0x80;
constexpr platform::Place kPlaceAnswer = 0x90;
constexpr platform::Place kPlaceFinalLine = 0xA0;
constexpr platform::Place kPlaceFinalFlush = 0xB0;

template <std::size_t N>
void write_text(console::OutputStream& out, const char (&text)[N]) {
  out.write_text(text, static_cast<std::int32_t>(N - 1), 0);
}

// Always inlined: a fault's place (the report's address) must be its own statement's, never that
// of one copy shared by both prompts or both reads, whatever the optimiser would choose.
template <platform::Place kPlace>
[[gnu::always_inline]] inline void prompt(const char (&text)[42]) {
  platform::mark_place<kPlace>();
  console::OutputStream& out = console::standard_output();
  write_text(out, text);
  out.end_statement();
  console::check_io_status();
}

// Each figure is stored as soon as it is read: one too large for a double traps at its store,
// before the next figure is read.
template <platform::Place kPlace>
[[gnu::always_inline]] inline void read_pair(double& volume, double& temperature) {
  console::InputStream& in = console::standard_input();
  const Extended volume_read = console::read_figure(in);
  platform::mark_place<kPlace + 1>();
  volume = arithmetic::store_double(volume_read);
  const Extended temperature_read = console::read_figure(in);
  platform::mark_place<kPlace + 2>();
  temperature = arithmetic::store_double(temperature_read);
  platform::mark_place<kPlace + 3>();
  console::skip_line(in);
  console::check_io_status();
}

}  // namespace

void run_mixing_dialogue() {
  platform::set_console_input_code_page(platform::kCyrillicCodePage);
  platform::set_console_output_code_page(platform::kCyrillicCodePage);

  prompt<kPlaceFirstPrompt>(kFirstPrompt);
  read_pair<kPlaceFirstPair>(v1, t1);
  prompt<kPlaceSecondPrompt>(kSecondPrompt);
  read_pair<kPlaceSecondPair>(v2, t2);

  // Every step in extended precision, each rounded once; the divisor is the stored volume.
  platform::mark_place<kPlaceVolume + 1>();
  const Extended volume = Extended::from_double(v1) + Extended::from_double(v2);
  platform::mark_place<kPlaceVolume + 2>();
  v = arithmetic::store_double(volume);
  platform::mark_place<kPlaceFirstHeat>();
  const Extended heat1 = Extended::from_double(v1) * Extended::from_double(t1);
  platform::mark_place<kPlaceSecondHeat>();
  const Extended heat2 = Extended::from_double(v2) * Extended::from_double(t2);
  platform::mark_place<kPlaceTemperature + 1>();
  const Extended heat = heat1 + heat2;
  platform::mark_place<kPlaceTemperature + 2>();
  const Extended temperature = heat / Extended::from_double(v);
  platform::mark_place<kPlaceTemperature + 3>();
  t = arithmetic::store_double(temperature);

  platform::mark_place<kPlaceAnswer>();
  console::OutputStream& out = console::standard_output();
  write_text(out, kVolumeLabel);
  out.write_figure(v, kFigureWidth, kFigurePrecision);
  write_text(out, kTemperatureLabel);
  out.write_figure(t, kFigureWidth, kFigurePrecision);
  out.write_line_end();
  console::check_io_status();

  platform::mark_place<kPlaceFinalLine>();
  console::skip_line(console::standard_input());
  console::check_io_status();

  // Output that cannot be written must not end in a silent exit code 0.
  platform::mark_place<kPlaceFinalFlush>();
  out.flush();
  console::check_io_status();
}

void run_program() {
  errors::start_run();
  run_mixing_dialogue();
  errors::end_run(0);
}

}  // namespace mixcalc::dialogue
