/*
 * Implements the platform layer's functions over a single ScriptedState. A test fills in the
 * answers, the code under test takes them through these calls, and the test then reads what was
 * recorded. Three fixed handles decide which stream a call belongs to. exit_process and
 * raise_fault leave by throwing, so control goes back to the test and not to their caller. The
 * state lasts as long as the process, so one test's script and records reach the next unless
 * reset_scripted_platform runs between them.
 */
#include "tests/support/scripted_platform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if !MIXCALC_SOFT_FLOAT
#include "arithmetic/x87.h"
#endif

namespace mixcalc::platform {
namespace {

// These must differ from each other and from kInvalidHandle, since the calls below tell the
// streams apart by value alone.
constexpr Handle kInputHandle = 100;
constexpr Handle kOutputHandle = 101;
constexpr Handle kErrorHandle = 102;

testing::ScriptedState& state() { return testing::scripted_platform(); }

}  // namespace

Handle get_std_handle(StdStream stream) {
  switch (stream) {
    case StdStream::kInput:
      if (state().input_bind_failures > 0) {
        --state().input_bind_failures;
        return kInvalidHandle;
      }
      return kInputHandle;
    case StdStream::kOutput:
      // A countdown: with 1, the first call fails and the second binds.
      if (state().output_bind_failures > 0) {
        --state().output_bind_failures;
        return kInvalidHandle;
      }
      return kOutputHandle;
    case StdStream::kError:
      // Unlike the other two streams, this one fails for as long as error_bound is false.
      return state().error_bound ? kErrorHandle : kInvalidHandle;
  }
  return kInvalidHandle;
}

DeviceKind get_device_kind(Handle handle) {
  return handle == kOutputHandle ? state().output_kind : DeviceKind::kCharacter;
}

void bind_standard_output(Handle handle, DeviceKind kind) {
  state().output_bindings.push_back({handle == kOutputHandle, kind});
}

ReadResult read(Handle handle, std::uint8_t* buffer, std::int32_t capacity) {
  ++state().read_calls;
  // This way out comes before read_capacities grows, so a read_source call is counted but its
  // capacity is not recorded.
  if (handle == kInputHandle && state().read_source != nullptr) {
    return state().read_source(buffer, capacity);
  }
  state().read_capacities.push_back(capacity);
  if (handle != kInputHandle || state().reads.empty()) return ReadResult{0, 0};
  testing::ScriptedRead& next = state().reads.front();
  if (next.error != 0) {
    // Copied first, because pop_front destroys the entry that `next` refers to. Any bytes in a
    // failing entry are dropped with it.
    const std::int32_t error = next.error;
    state().reads.pop_front();
    return ReadResult{0, error};
  }
  // A chunk longer than the buffer is handed out over several reads, as a system would.
  const auto count = std::min<std::size_t>(next.bytes.size(), static_cast<std::size_t>(capacity));
  // "hello" read with a capacity of 2 comes out as "he", "ll" and "o", and the entry goes with the
  // last piece. An entry with no bytes gives one end of input and is then removed, so a later
  // entry can still supply data.
  std::memcpy(buffer, next.bytes.data(), count);
  next.bytes.erase(0, count);
  if (next.bytes.empty()) state().reads.pop_front();
  return ReadResult{static_cast<std::int32_t>(count), 0};
}

std::int32_t write(Handle handle, const std::uint8_t* bytes, std::int32_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  if (handle == kErrorHandle) {
    // Later writes of the same report must not overwrite the words, since code that runs between
    // the writes may change the unit.
    if (!state().report_began) {
      state().report_began = true;
#if !MIXCALC_SOFT_FLOAT
      state().x87_control_at_report = arithmetic::read_x87_control_word();
      state().x87_status_at_report = arithmetic::read_x87_status_word();
#endif
    }
    state().error_bytes += text;
    return 0;
  }
  // Each write takes one answer. With {0, 5} the first write is recorded, the second returns 5 and
  // leaves no record, and the third succeeds because the script has run out.
  if (!state().output_write_errors.empty()) {
    const std::int32_t error = state().output_write_errors.front();
    state().output_write_errors.pop_front();
    if (error != 0) return error;
  }
  state().output_writes.push_back(text);
  return 0;
}

void give_back_input(Handle handle, std::int32_t count) {
  if (handle == kInputHandle) state().input_given_back.push_back(count);
}

void close(Handle handle) {
  if (handle == kOutputHandle) ++state().output_closes;
}

bool set_console_input_code_page(std::uint32_t code_page) {
  state().code_pages_set.push_back(code_page);
  return false;
}

bool set_console_output_code_page(std::uint32_t code_page) {
  state().code_pages_set.push_back(code_page);
  return false;
}

void convert_ansi_to_oem(char*) {}

bool is_lead_byte(std::uint8_t) { return false; }

bool file_names_are_utf8() { return true; }

void exit_process(int exit_code) { throw testing::ScriptedExit{exit_code}; }

void fail_writes_past_size_limit() {}

void install_fault_handler(FaultHandler handler) { state().handler = handler; }

void remove_fault_handler() { state().handler = nullptr; }

void raise_fault(const FaultRecord& fault) {
  // The handler may leave by an exception of its own, such as the one from exit_process. If it
  // returns, ScriptedFault is thrown all the same, so this call never returns.
  if (state().handler != nullptr) state().handler(fault);
  throw testing::ScriptedFault{fault};
}

void describe_error(std::int32_t code, char* text, std::size_t capacity) {
  // With a capacity of 0, the subtraction below would wrap round to a huge length.
  assert(capacity >= 1);
  const std::string source = "system error " + std::to_string(code);
  // The last byte is kept for the NUL: code 87 with a capacity of 8 gives "system ".
  const std::size_t length = std::min(source.size(), capacity - 1);
  std::memcpy(text, source.data(), length);
  text[length] = '\0';
}

bool find_module(std::uintptr_t, std::uintptr_t*, char*, [[maybe_unused]] std::size_t capacity) {
  assert(capacity >= 1);
  // No address belongs to a module here, and the output arguments are left untouched.
  return false;
}

// The pointer is into the state's own string, so it holds only until path_separators is changed or
// the state is reset.
const char* path_separators() { return state().path_separators.c_str(); }

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  const std::string& source = state().program_path;
  const std::size_t length = std::min(source.size(), capacity - 1);
  std::memcpy(path, source.data(), length);
  path[length] = '\0';
}

}  // namespace mixcalc::platform

namespace mixcalc::testing {

ScriptedState& scripted_platform() {
  static ScriptedState state;
  return state;
}

// Assigns into the same object, so references to the state stay valid. An installed fault handler
// is dropped too.
void reset_scripted_platform() { scripted_platform() = ScriptedState{}; }

std::string joined_output() {
  std::string joined;
  // Failed writes are absent here, and the bounds between writes are lost; output_writes still
  // shows them.
  for (const std::string& piece : scripted_platform().output_writes) joined += piece;
  return joined;
}

}  // namespace mixcalc::testing
