/*
 * Gathers output in a small buffer and hands it to the platform when the buffer fills, a statement
 * ends on a character device, or a flush is asked for. The write functions all pass through
 * write_bytes, which binds the stream on first use. Faults go to the shared I/O status instead of
 * being returned to the caller.
 */
#include "console/output_stream.h"

#include <array>
#include <cstring>

#include "console/io_status.h"
#include "figures/figure_text.h"

namespace mixcalc::console {
namespace {

// A long blank fill goes out in pieces of this size and stops early once a fault is pending.
constexpr std::int32_t kBlankPiece = 64;
constexpr auto kBlanks = [] {
  std::array<char, kBlankPiece> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// Constant initialization makes the stream usable even from code that runs before main.
constinit OutputStream standard_output_stream;

}  // namespace

bool OutputStream::bind() {
  if (open_) return true;
  const platform::Handle handle = platform::get_std_handle(platform::StdStream::kOutput);
  // A failed binding leaves open_ false, so the next write tries again.
  if (handle == platform::kInvalidHandle) {
    set_io_status(kStatusOutputNotBound);
    return false;
  }
  const platform::DeviceKind kind = platform::get_device_kind(handle);
  if (kind == platform::DeviceKind::kUnknown) {
    platform::close(handle);
    set_io_status(kStatusOutputNotBound);
    return false;
  }
  platform::bind_standard_output(handle, kind);
  open_ = true;
  character_device_ = kind == platform::DeviceKind::kCharacter;
  handle_ = handle;
  count_ = 0;
  return true;
}

bool OutputStream::write_out() {
  if (count_ == 0) return true;
  const std::int32_t error =
      platform::write(handle_, reinterpret_cast<const std::uint8_t*>(buffer_), count_);
  // Cleared before the error is looked at, so the bytes of a failed write-out are dropped and not
  // sent again.
  count_ = 0;
  if (error != 0) {
    set_io_status(error);
    return false;
  }
  return true;
}

void OutputStream::write_bytes(const char* bytes, std::int32_t length) {
  if (!bind()) return;
  // Every write-out caused by a full buffer carries exactly 128 bytes; after a failed one the
  // bytes of this operation not yet buffered are dropped.
  while (length >= kOutputBufferSize - count_) {
    // With 100 bytes waiting and 60 to add, 28 fill the buffer and go out, and 32 stay. A buffer
    // that becomes exactly full is written at once, so count_ is below 128 between operations.
    const std::int32_t room = kOutputBufferSize - count_;
    std::memcpy(buffer_ + count_, bytes, room);
    count_ = kOutputBufferSize;
    bytes += room;
    length -= room;
    if (!write_out()) return;
  }
  std::memcpy(buffer_ + count_, bytes, length);
  count_ += length;
}

void OutputStream::write_blanks(std::int32_t count) {
  while (count > kBlankPiece) {
    write_bytes(kBlanks.data(), kBlankPiece);
    count -= kBlankPiece;
    if (peek_io_status() != 0) return;
  }
  // The last piece has at most 64 blanks: a fill of 150 goes out as 64, 64 and 22.
  write_bytes(kBlanks.data(), count);
}

void OutputStream::write_text(const char* text, std::int32_t length, std::int32_t width) {
  // A text longer than the width is written whole, without blanks.
  if (width > length) write_blanks(width - length);
  write_bytes(text, length);
}

void OutputStream::write_figure(double figure, std::int32_t width, std::int32_t precision) {
  char text[figures::kMaxFigureText];
  const std::int32_t length = figures::format_figure(figure, width, precision, text);
  write_text(text, length, width);
}

void OutputStream::write_line_end() {
  write_bytes(kLineEnd, sizeof kLineEnd);
  end_statement();
}

void OutputStream::end_statement() {
  if (open_ && character_device_) write_out();
}

void OutputStream::flush() {
  if (open_) write_out();
}

void OutputStream::flush_quietly() {
  if (!open_ || count_ == 0) return;
  // The result is ignored on purpose, so a code already pending in the I/O status is not
  // overwritten.
  platform::write(handle_, reinterpret_cast<const std::uint8_t*>(buffer_), count_);
  count_ = 0;
}

OutputStream& standard_output() { return standard_output_stream; }

}  // namespace mixcalc::console
