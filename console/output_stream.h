// Standard output: bound at its first write, gathered in 128 bytes, written out at the end of each
// statement on a character device and otherwise only when full, flushed or closed.
#ifndef MIXCALC_CONSOLE_OUTPUT_STREAM_H_
#define MIXCALC_CONSOLE_OUTPUT_STREAM_H_

#include <cstdint>

#include "platform/platform.h"

namespace mixcalc::console {

inline constexpr std::int32_t kOutputBufferSize = 128;

// A line end as the program writes it, on standard output and in a report alike.
inline constexpr char kLineEnd[] = {'\r', '\n'};

// Faults are recorded in the I/O status (105 when no handle can be bound, the system's code when
// a write-out fails) and never stop the operations that follow.
class OutputStream {
 public:
  // Blank fill to `width`, then the bytes of `text` (an empty text still binds the stream).
  void write_text(const char* text, std::int32_t length, std::int32_t width);
  // Blank fill to `width`, then the figure's text (figure_text.h).
  void write_figure(double figure, std::int32_t width, std::int32_t precision);
  // CR LF, then the end of the statement.
  void write_line_end();
  // On a character device the pending text is written out now; elsewhere it waits.
  void end_statement();
  // The pending text is written out now, whatever the device; an unbound stream does nothing.
  void flush();
  // The flush at the end of the run: a fault still sets the status, which nobody reads then.
  void close() { flush(); }

  // For the runtime error line: pending text written out with its fault left unrecorded.
  void flush_quietly();

 private:
  bool bind();
  void write_bytes(const char* bytes, std::int32_t length);
  void write_blanks(std::int32_t count);
  bool write_out();

  bool open_ = false;
  bool character_device_ = false;
  platform::Handle handle_ = platform::kInvalidHandle;
  std::int32_t count_ = 0;
  char buffer_[kOutputBufferSize] = {};
};

// The process's standard output.
OutputStream& standard_output();

}  // namespace mixcalc::console

#endif  // MIXCALC_CONSOLE_OUTPUT_STREAM_H_
