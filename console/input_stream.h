// Standard input: bound at its first byte, read in pieces of 128 bytes, handed out a byte at a
// time; what was read but not taken is given back at the end of the run.
#ifndef MIXCALC_CONSOLE_INPUT_STREAM_H_
#define MIXCALC_CONSOLE_INPUT_STREAM_H_

#include <cstdint>

#include "arithmetic/extended.h"
#include "platform/platform.h"

namespace mixcalc::console {

inline constexpr std::int32_t kInputBufferSize = 128;

class InputStream {
 public:
  static constexpr int kEndOfInput = -1;

  // The next byte, or kEndOfInput: a read that gives no bytes or a 0x1A byte ends input for good;
  // a failed binding (104) or a failed read (the system's code) sets the I/O status and ends
  // input for this take only.
  int take_byte();

  // Steps back over the byte taken last, which must be a byte and not kEndOfInput (asserted);
  // nothing else can be put back.
  void put_back();

  // The end of the run: the bytes read but not taken (a 0x1A byte and what follows it included)
  // are given back where standard input is a regular file, so that a next program reading the
  // same open file starts where this one stopped. Done once; nothing when none are left.
  void close();

 private:
  bool bind();

  bool bound_ = false;
  bool at_end_ = false;
  platform::Handle handle_ = platform::kInvalidHandle;
  std::int32_t count_ = 0;
  std::int32_t position_ = 0;
  std::uint8_t buffer_[kInputBufferSize] = {};
};

// The figure read from `input`: blanks (0x00 to 0x20) are skipped, then up to 64 non-blank bytes
// make the token; a blank that ends it stays in the stream. End of input before a token gives +0.
// A token that is no figure sets the I/O status to 106.
arithmetic::Extended read_figure(InputStream& input);

// Discards bytes up to and including the next LF, or to end of input.
void skip_line(InputStream& input);

// The process's standard input.
InputStream& standard_input();

}  // namespace mixcalc::console

#endif  // MIXCALC_CONSOLE_INPUT_STREAM_H_
