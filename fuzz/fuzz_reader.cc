// Figures read from arbitrary bytes through the input stream, against a model of the stream, a
// table automaton of the grammar and the C library's correctly rounded conversion.
//
// Input: the bytes of standard input, then (taken from the end) the size of each scripted read,
// how often a read fails, and a pattern of operations (read a figure, take a byte, skip a line).
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/extended.h"
#include "console/input_stream.h"
#include "console/io_status.h"
#include "figures/figure_reader.h"
#include "fuzz/byte_provider.h"
#include "platform/fault_codes.h"
#include "tests/support/float_test_support.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/x87_test_support.h"

namespace {

using mixcalc::arithmetic::Extended;
using mixcalc::console::InputStream;
using mixcalc::testing::hex;
using mixcalc::testing::same_bits;
using mixcalc::testing::to_long_double;

[[noreturn]] void fail(const char* what, const std::string& token) {
  std::fprintf(stderr, "fuzz_reader: %s; token \"", what);
  for (const char c : token) std::fprintf(stderr, "\\x%02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\" (%zu bytes)\n", token.size());
  std::abort();
}

void check(bool property, const char* what, const std::string& token) {
  if (!property) fail(what, token);
}

// The grammar as a table automaton, written from the grammar alone: an optional sign, at least
// one more byte, integer digits, an optional point with fraction digits, and an optional exponent
// of a letter, an optional sign and at least one digit.
enum ByteClass : std::uint8_t { kDigit, kSign, kPoint, kExponentLetter, kOther, kClassCount };
enum State : std::uint8_t {
  kStart,           // nothing taken
  kSigned,          // the sign alone: no figure yet
  kInteger,         // integer digits, or a sign and digits
  kFraction,        // a point and any digits after it
  kExponent,        // the exponent letter: no figure yet
  kExponentSigned,  // the exponent's sign: no figure yet
  kExponentDigits,  // the exponent's digits
  kLeft,            // the token has left the grammar; it cannot come back
  kStateCount,
};

// Rows by state; columns by class: digit, sign, point, exponent letter, other.
constexpr State kTransitions[kStateCount][kClassCount] = {
    /* kStart */ {kInteger, kSigned, kFraction, kExponent, kLeft},
    /* kSigned */ {kInteger, kLeft, kFraction, kExponent, kLeft},
    /* kInteger */ {kInteger, kLeft, kFraction, kExponent, kLeft},
    /* kFraction */ {kFraction, kLeft, kLeft, kExponent, kLeft},
    /* kExponent */ {kExponentDigits, kExponentSigned, kLeft, kLeft, kLeft},
    /* kExponentSigned */ {kExponentDigits, kLeft, kLeft, kLeft, kLeft},
    /* kExponentDigits */ {kExponentDigits, kLeft, kLeft, kLeft, kLeft},
    /* kLeft */ {kLeft, kLeft, kLeft, kLeft, kLeft},
};
// The states in which a token that ends there is a figure.
constexpr bool kAccepting[kStateCount] = {false, false, true, true, false, false, true, false};

constexpr auto kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  classes.fill(kOther);
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
  classes['+'] = classes['-'] = kSign;
  classes['.'] = kPoint;
  classes['e'] = classes['E'] = kExponentLetter;
  return classes;
}();

State next_state(State state, char byte) {
  return kTransitions[state][kByteClasses[static_cast<unsigned char>(byte)]];
}

// A figure, as the grammar reads. The empty token is none: the sign rule needs a byte after it.
bool is_figure_token(const std::string& token) {
  State state = kStart;
  for (const char c : token) state = next_state(state, c);
  return kAccepting[state];
}

bool is_blank(int byte) { return byte <= 0x20; }

// Standard input's reads, planned from the fuzz input: each chunk in one read (a chunk longer
// than the buffer over several, as a system would), a failure after every few chunks, then end of
// input for ever. Kept between runs so that a run allocates nothing for it.
struct PlannedRead {
  std::string_view bytes;  // empty for a failure
  std::int32_t error;
};
struct ReadPlan {
  std::vector<PlannedRead> reads;
  std::size_t next = 0;
  std::size_t taken = 0;  // bytes of reads[next] already handed out
};
ReadPlan read_plan;

mixcalc::platform::ReadResult read_planned(std::uint8_t* buffer, std::int32_t capacity) {
  if (read_plan.next == read_plan.reads.size()) return {0, 0};
  const PlannedRead& read = read_plan.reads[read_plan.next];
  if (read.error != 0) {
    ++read_plan.next;
    return {0, read.error};
  }
  const std::size_t count =
      std::min(read.bytes.size() - read_plan.taken, static_cast<std::size_t>(capacity));
  std::memcpy(buffer, read.bytes.data() + read_plan.taken, count);
  read_plan.taken += count;
  if (read_plan.taken == read.bytes.size()) {
    ++read_plan.next;
    read_plan.taken = 0;
  }
  return {static_cast<std::int32_t>(count), 0};
}

// The stream as its contract tells it: a flat run of bytes and failed reads, where a 0x1A or the
// end is met by every later take.
class StreamModel {
 public:
  struct Item {
    int byte;
    std::int32_t error;
  };

  // Empty again; the memory stays for the next input.
  void reset() {
    items_.clear();
    position_ = 0;
    status_ = 0;
  }
  void add_bytes(std::string_view bytes) {
    for (const char c : bytes) items_.push_back({static_cast<unsigned char>(c), 0});
  }
  void add_failure(std::int32_t error) { items_.push_back({0, error}); }

  int take_byte() {
    if (position_ == items_.size()) return InputStream::kEndOfInput;
    const Item& item = items_[position_];
    if (item.error != 0) {
      ++position_;
      status_ = item.error;
      return InputStream::kEndOfInput;
    }
    if (item.byte == 0x1A) return InputStream::kEndOfInput;
    ++position_;
    return item.byte;
  }
  void put_back() { --position_; }

  // The token that reading a figure takes; empty at end of input.
  void take_token(std::string& token) {
    token.clear();
    int byte;
    do {
      byte = take_byte();
      if (byte == InputStream::kEndOfInput) return;
    } while (is_blank(byte));
    put_back();
    while (token.size() < static_cast<std::size_t>(mixcalc::figures::kMaxTokenLength)) {
      byte = take_byte();
      if (byte == InputStream::kEndOfInput) break;
      if (is_blank(byte)) {
        put_back();
        break;
      }
      token += static_cast<char>(byte);
    }
  }

  void skip_line() {
    int byte;
    do {
      byte = take_byte();
    } while (byte != InputStream::kEndOfInput && byte != '\n');
  }

  bool at_end() const {
    return position_ == items_.size() ||
           (items_[position_].error == 0 && items_[position_].byte == 0x1A);
  }
  std::int32_t status() const { return status_; }
  void set_status(std::int32_t status) { status_ = status; }

 private:
  std::vector<Item> items_;
  std::size_t position_ = 0;
  std::int32_t status_ = 0;
};

// M * 10, then + the digit, each rounded in the extended format.
void gather(long double& m, char digit) {
  m = m * 10;
  m = m + (digit - '0');
}

// What a token is made of, told apart without the reader.
struct TokenParts {
  bool negative = false;
  long double digits = 0;  // the integer and fraction digits gathered in order
  int digit_count = 0;
  int fraction_digits = 0;
  long long exponent = 0;  // saturated far beyond any scale that matters
};

TokenParts split_figure(const std::string& token) {
  TokenParts parts;
  std::size_t i = 0;
  if (token[i] == '+' || token[i] == '-') parts.negative = token[i++] == '-';
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    gather(parts.digits, token[i]);
    ++parts.digit_count;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      gather(parts.digits, token[i]);
      ++parts.digit_count;
      ++parts.fraction_digits;
    }
  }
  if (i < token.size()) {
    ++i;  // the exponent letter
    const bool negative = token[i] == '-';
    if (token[i] == '+' || token[i] == '-') ++i;
    for (; i < token.size(); ++i) {
      if (parts.exponent < 1'000'000'000) parts.exponent = parts.exponent * 10 + (token[i] - '0');
    }
    if (negative) parts.exponent = -parts.exponent;
  }
  return parts;
}

// The integer and fraction digits of the longest start of `token` that could still be a figure,
// gathered.
long double digits_before_leaving_grammar(const std::string& token) {
  long double m = 0;
  State state = kStart;
  for (const char c : token) {
    state = next_state(state, c);
    if (state == kLeft || state == kExponent) break;  // exponent digits are not the figure's
    if (c >= '0' && c <= '9') gather(m, c);
  }
  return m;
}

struct MaskedRead {
  long double value;
  bool overflowed;
};

// Runs a conversion with the unit's traps held back. An overflow, the only fault that a figure
// can raise, leaves infinity as the x87 unit does with its trap masked; the software unit stops
// at the fault, so there the infinity is made from the token's sign.
template <typename Convert>
MaskedRead read_masked(Convert&& convert, const std::string& token) {
  Extended value;
  const std::uint32_t fault = mixcalc::testing::float_fault_of([&] { value = convert(); });
  if (fault == 0) return MaskedRead{to_long_double(value.bits()), false};
  check(fault == mixcalc::platform::kFaultFloatOverflow, "a fault other than overflow", token);
  if (mixcalc::arithmetic::kSoftFloat) {
    value = token[0] == '-' ? -Extended::infinity() : Extended::infinity();
  }
  return MaskedRead{to_long_double(value.bits()), true};
}

// Every property of one converted token.
void check_conversion(const std::string& token, long double value, bool is_figure,
                      bool overflowed) {
  check(is_figure == is_figure_token(token), "the reader and the recognizer disagree", token);
  if (!is_figure) {
    check(!std::signbit(value), "a token that is no figure delivered a sign", token);
    check(same_bits(value, digits_before_leaving_grammar(token)),
          "a token that is no figure delivered other than its digits", token);
    return;
  }
  const TokenParts parts = split_figure(token);
  check(std::signbit(value) == parts.negative, "the sign of a figure", token);
  const long double magnitude = std::fabs(value);
  const long double m = parts.digits;
  const long long scale = parts.exponent - parts.fraction_digits;
  if (m == 0) {
    check(magnitude == 0, "zero digits delivered other than zero", token);
    return;
  }
  if (scale == 0) {
    check(same_bits(magnitude, m), "a figure without scale differs from its digits", token);
  }
  if (overflowed) {
    check(std::isinf(magnitude) && scale > 0, "an overflow without a large scale", token);
  }
  const long double oracle = std::strtold(token.c_str(), nullptr);
  check(std::signbit(oracle) == parts.negative, "the oracle read another sign", token);
  // One rounding in all: the value must be the C library's correctly rounded one.
  if (parts.digit_count <= 19 && scale >= -27 && scale <= 27) {
    if (!same_bits(value, oracle)) {
      std::fprintf(stderr, "read %s, strtold %s\n", hex(value).c_str(), hex(oracle).c_str());
      fail("a single-rounding figure differs from strtold", token);
    }
  }
  // Elsewhere the chain of roundings (up to 45 extra gathering steps, three scaling steps and the
  // table entries' own rounding) stays within a few dozen units in the last place.
  const long double oracle_magnitude = std::fabs(oracle);
  constexpr long double kRelativeTolerance = 0x1p-57L;
  constexpr long double kNormalEnough = 0x1p-16000L;
  if (std::isinf(oracle_magnitude) || std::isinf(magnitude)) {
    const long double edge = LDBL_MAX * (1 - kRelativeTolerance);
    check(magnitude >= edge && oracle_magnitude >= edge,
          "infinity where the value is far below the largest extended", token);
  } else if (oracle_magnitude >= kNormalEnough) {
    check(std::fabs(magnitude - oracle_magnitude) <= oracle_magnitude * kRelativeTolerance,
          "a figure far from its decimal value", token);
  } else {
    check(magnitude <= 2 * kNormalEnough, "a tiny decimal value read as a large one", token);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mixcalc::fuzzing::ByteProvider provider(data, size);
  const auto read_size = provider.take_integer_in_range<std::size_t>(1, 160);
  const auto failure_every = provider.take_integer_in_range<int>(0, 7);
  const auto operations = provider.take_integer<std::uint16_t>();
  // The provider takes its numbers from the end, so the bytes left are the input's start.
  const std::string_view input(reinterpret_cast<const char*>(data), provider.remaining());

  // Only standard input's part of the stand-in is used here, answered from the plan. What a run
  // needs is kept from one run to the next: the sanitizers make each allocation dear, and a run
  // that ends with more allocations than releases sends libFuzzer to a costly leak check.
  namespace console = mixcalc::console;
  auto& platform = mixcalc::testing::scripted_platform();
  platform.reads.clear();
  platform.input_bind_failures = 0;
  platform.read_source = read_planned;
  console::standard_input() = InputStream{};
  console::take_io_status();
  read_plan.reads.clear();
  read_plan.next = 0;
  read_plan.taken = 0;
  static StreamModel model;
  model.reset();
  static std::string token;
  int chunks = 0;
  for (std::size_t at = 0; at < input.size(); at += read_size) {
    const std::string_view chunk = input.substr(at, read_size);
    read_plan.reads.push_back({chunk, 0});
    model.add_bytes(chunk);
    if (failure_every != 0 && ++chunks % failure_every == 0) {
      const std::int32_t error = 1000 + chunks;
      read_plan.reads.push_back({{}, error});
      model.add_failure(error);
    }
  }

  InputStream& stream = console::standard_input();
  // Each operation takes at least one byte or failed read until the end, so the bound is only a
  // guard against a stream that stalls.
  const std::size_t max_operations = input.size() * 2 + 16;
  for (std::size_t i = 0; i < max_operations; ++i) {
    const bool model_at_end = model.at_end();
    switch ((operations >> (2 * (i % 8))) & 3) {
      case 2: {
        const int expected = model.take_byte();
        check(stream.take_byte() == expected, "a byte taken differs from the model", "");
        break;
      }
      case 3:
        model.skip_line();
        console::skip_line(stream);
        break;
      default: {
        model.take_token(token);
        const MaskedRead read =
            read_masked([&stream] { return console::read_figure(stream); }, token);
        if (token.empty()) {
          check(same_bits(read.value, 0.0L), "end of input delivered other than +0", token);
        } else {
          const bool is_figure = is_figure_token(token);
          if (!is_figure) model.set_status(console::kStatusInvalidNumericInput);
          // The very conversion the stream made, from the token the model says it took.
          bool converted_is_figure = is_figure;
          const MaskedRead converted = read_masked(
              [&converted_is_figure] {
                const mixcalc::figures::ConvertedToken result = mixcalc::figures::convert_token(
                    reinterpret_cast<const std::uint8_t*>(token.data()),
                    static_cast<std::int32_t>(token.size()));
                converted_is_figure = result.is_figure;
                return result.value;
              },
              token);
          check(same_bits(read.value, converted.value), "the stream took another token", token);
          check_conversion(token, converted.value, converted_is_figure, read.overflowed);
        }
        break;
      }
    }
    check(console::peek_io_status() == model.status(), "the I/O status differs from the model", "");
    if (model_at_end) break;
  }
  check(model.at_end(), "the operations stopped before the end of input", "");
  check(stream.take_byte() == InputStream::kEndOfInput, "bytes left after the end", "");
  console::take_io_status();
  return 0;
}
