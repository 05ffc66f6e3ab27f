#include "console/input_stream.h"

#include <cassert>

#include "console/io_status.h"
#include "figures/figure_reader.h"
#include "platform/fault_place.h"

namespace mixcalc::console {
namespace {

constexpr std::uint8_t kEndOfFileByte = 0x1A;

bool is_blank(int byte) { return byte <= 0x20; }

// Where code has no addresses: a fault of a figure's own conversion (a figure beyond every finite
// value) is reported at one place for every figure, as elsewhere at the one address of the
// operation that failed in the reader's code.
constexpr platform::Place kPlaceFigureConversion = 0x01;

}  // namespace

bool InputStream::bind() {
  if (bound_) return true;
  handle_ = platform::get_std_handle(platform::StdStream::kInput);
  if (handle_ == platform::kInvalidHandle) {
    set_io_status(kStatusInputNotBound);
    return false;
  }
  bound_ = true;
  return true;
}

int InputStream::take_byte() {
  if (!bind() || at_end_) return kEndOfInput;
  if (position_ == count_) {
    const platform::ReadResult result = platform::read(handle_, buffer_, kInputBufferSize);
    count_ = 0;
    position_ = 0;
    if (result.error != 0) {
      set_io_status(result.error);
      return kEndOfInput;
    }
    if (result.count == 0) {
      at_end_ = true;
      return kEndOfInput;
    }
    count_ = result.count;
  }
  // A 0x1A stays where it is, so every later take meets it again.
  if (buffer_[position_] == kEndOfFileByte) return kEndOfInput;
  return buffer_[position_++];
}

void InputStream::put_back() {
  assert(position_ > 0);
  --position_;
}

void InputStream::close() {
  if (!bound_ || position_ == count_) return;
  platform::give_back_input(handle_, count_ - position_);
  count_ = position_;
}

arithmetic::Extended read_figure(InputStream& input) {
  int byte;
  do {
    byte = input.take_byte();
    if (byte == InputStream::kEndOfInput) return arithmetic::Extended();
  } while (is_blank(byte));
  input.put_back();

  std::uint8_t token[figures::kMaxTokenLength];
  std::int32_t length = 0;
  while (length < figures::kMaxTokenLength) {
    byte = input.take_byte();
    if (byte == InputStream::kEndOfInput) break;
    if (is_blank(byte)) {
      input.put_back();
      break;
    }
    token[length++] = static_cast<std::uint8_t>(byte);
  }
  platform::mark_place<kPlaceFigureConversion>();
  const figures::ConvertedToken converted = figures::convert_token(token, length);
  if (!converted.is_figure) set_io_status(kStatusInvalidNumericInput);
  return converted.value;
}

void skip_line(InputStream& input) {
  int byte;
  do {
    byte = input.take_byte();
  } while (byte != InputStream::kEndOfInput && byte != '\n');
}

namespace {

constinit InputStream standard_input_stream;

}  // namespace

InputStream& standard_input() { return standard_input_stream; }

}  // namespace mixcalc::console
