// Splits a fuzz input into the values a target takes: numbers from the end, bytes and text from
// the front. Each function takes bytes exactly as the call of libFuzzer's FuzzedDataProvider named
// beside it does, so that every seed in fuzz/corpus keeps its meaning, and replaying the seeds
// needs no fuzzer package. Example: over the bytes 41 42 07, take_integer_in_range(1, 160) takes
// the 07 and gives 8; take_rest() then gives "AB".
#ifndef MIXCALC_FUZZ_BYTE_PROVIDER_H_
#define MIXCALC_FUZZ_BYTE_PROVIDER_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace mixcalc::fuzzing {

class ByteProvider {
 public:
  ByteProvider(const std::uint8_t* data, std::size_t size) : data_(data), remaining_(size) {}
  ByteProvider(const ByteProvider&) = delete;
  ByteProvider& operator=(const ByteProvider&) = delete;

  // remaining_bytes(): the bytes not yet taken, which are the input's first ones.
  std::size_t remaining() const { return remaining_; }

  // ConsumeIntegralInRange<T>(min, max): as many bytes from the end as the range's width needs
  // (at most sizeof(T), fewer when the input runs out, each taken one as the next lower byte of a
  // number), that number modulo the range's size, added to min. Nothing left gives min.
  template <typename T>
  T take_integer_in_range(T min, T max) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(std::uint64_t));
    if (min > max) std::abort();
    const std::uint64_t range = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
    std::uint64_t result = 0;
    for (std::size_t offset = 0;
         offset < sizeof(T) * CHAR_BIT && (range >> offset) > 0 && remaining_ != 0;
         offset += CHAR_BIT) {
      --remaining_;
      result = (result << CHAR_BIT) | data_[remaining_];
    }
    if (range != std::numeric_limits<std::uint64_t>::max()) result %= range + 1;
    return static_cast<T>(static_cast<std::uint64_t>(min) + result);
  }

  // ConsumeIntegral<T>(): the whole range of T.
  template <typename T>
  T take_integer() {
    return take_integer_in_range(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }

  // ConsumeBool(): the lowest bit of one byte from the end.
  bool take_bool() { return (take_integer<std::uint8_t>() & 1) != 0; }

  // ConsumeData(destination, count), as ConsumeBytes<std::uint8_t>(count) takes them: up to
  // `count` bytes from the front into `destination`; returns how many there were.
  std::size_t take_front_bytes(void* destination, std::size_t count) {
    if (count > remaining_) count = remaining_;
    if (count != 0) std::memcpy(destination, data_, count);
    advance(count);
    return count;
  }

  // ConsumeRandomLengthString(max_length): bytes from the front up to `max_length` of them; a
  // backslash followed by another byte ends the text unless that byte is a backslash too, which
  // stands for one backslash.
  std::string take_escaped_string(std::size_t max_length) {
    std::string text;
    for (std::size_t i = 0; i < max_length && remaining_ != 0; ++i) {
      char next = static_cast<char>(data_[0]);
      advance(1);
      if (next == '\\' && remaining_ != 0) {
        next = static_cast<char>(data_[0]);
        advance(1);
        if (next != '\\') break;
      }
      text += next;
    }
    return text;
  }

  // ConsumeRemainingBytesAsString(): every byte left, in order.
  std::string take_rest() {
    std::string text(reinterpret_cast<const char*>(data_), remaining_);
    advance(remaining_);
    return text;
  }

 private:
  void advance(std::size_t count) {
    data_ += count;
    remaining_ -= count;
  }

  const std::uint8_t* data_;
  std::size_t remaining_;
};

}  // namespace mixcalc::fuzzing

#endif  // MIXCALC_FUZZ_BYTE_PROVIDER_H_
