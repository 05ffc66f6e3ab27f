#include "errors/error_termination.h"

#include <new>

#include "arithmetic/extended.h"
#include "console/input_stream.h"
#include "console/io_status.h"
#include "console/output_stream.h"
#include "errors/report.h"
#include "errors/run.h"
#include "platform/fault_codes.h"
#include "platform/fault_place.h"

namespace mixcalc::errors {
namespace {

// A fault address outside every module is shown this far below, as an offset in the program.
constexpr std::uintptr_t kUnknownModuleBias = 0x1000;
// Where code has no addresses, a fault raised by the report's own flush is reported here
// (platform/fault_place.h).
constexpr platform::Place kPlaceReport = 0xF0;
// What an error object raised while error handling is not set up shows as its number.
constexpr int kRuntimeErrorRaisedObject = 217;

bool error_handling_set_up = false;

ErrorStorage out_of_memory_storage;
ErrorStorage invalid_pointer_storage;
Exception* out_of_memory_error = nullptr;
Exception* invalid_pointer_error = nullptr;

// A report can be interrupted by one more fault (its own flush failing); each gets a slot.
constexpr int kReportSlots = 4;
ErrorStorage report_storage[kReportSlots];
int reports_begun = 0;

ErrorStorage& next_report_storage() {
  const int slot = reports_begun < kReportSlots ? reports_begun : kReportSlots - 1;
  ++reports_begun;
  return report_storage[slot];
}

void write_to(platform::StdStream stream, const char* text, std::size_t length) {
  const platform::Handle handle = platform::get_std_handle(stream);
  if (handle == platform::kInvalidHandle) return;
  platform::write(handle, reinterpret_cast<const std::uint8_t*>(text),
                  static_cast<std::int32_t>(length));
  platform::write(handle, reinterpret_cast<const std::uint8_t*>(console::kLineEnd),
                  sizeof console::kLineEnd);
}

[[noreturn]] void end_with_runtime_error(int number, std::uintptr_t address) {
  char line[32];
  const std::size_t length = build_runtime_error_line(line, number, address);
  console::standard_output().flush_quietly();
  write_to(platform::StdStream::kOutput, line, length);
  end_run(number);
}

[[noreturn]] void report(const Exception& error, std::uintptr_t address) {
  // A status pending here (this flush failed, or a read of the interrupted statement failed)
  // raises a new fault, and its report replaces this one.
  platform::mark_place<kPlaceReport>();
  console::standard_output().flush();
  console::check_io_status();

  char path[platform::kPathCapacity];
  std::uintptr_t base = 0;
  std::uintptr_t address_field;
  if (platform::find_module(address, &base, path, sizeof path)) {
    address_field = address - base;
  } else {
    platform::get_program_path(path, sizeof path);
    address_field = address == 0 ? 0 : address - kUnknownModuleBias;
  }
  char module[kModuleNameCapacity];
  extract_module_name(path, module, sizeof module, platform::path_separators(),
                      platform::is_lead_byte, platform::file_names_are_utf8());

  char text[kMaxReportLength + 1];
  const std::size_t length =
      build_report(text, error.class_name(), module, address_field, error.message());
  platform::convert_ansi_to_oem(text);
  write_to(platform::StdStream::kError, text, length);
  end_run(1);
}

}  // namespace

void set_up_error_handling() {
  look_up_error_texts();
  out_of_memory_error = make_error_of_kind(ErrorKind::kOutOfMemory, out_of_memory_storage);
  invalid_pointer_error = make_error_of_kind(ErrorKind::kInvalidPointer, invalid_pointer_storage);
  reports_begun = 0;
  error_handling_set_up = true;
}

void tear_down_error_handling() {
  if (!error_handling_set_up) return;
  error_handling_set_up = false;
  out_of_memory_error->~Exception();
  invalid_pointer_error->~Exception();
  out_of_memory_error = nullptr;
  invalid_pointer_error = nullptr;
}

void handle_fault(const platform::FaultRecord& fault) {
  // A floating-point fault still pending must not fire again while the report is made.
  arithmetic::Extended::reset_unit();
  const bool in_out = fault.code == platform::kFaultInOut;
  if (!error_handling_set_up) {
    const int number =
        in_out ? kRuntimeErrorRaisedObject : runtime_error_number(kind_of_fault(fault.code));
    end_with_runtime_error(number, fault.address);
  }
  Exception* error = in_out ? make_in_out_error(console::take_io_status(), next_report_storage())
                            : make_error_from_fault(fault, next_report_storage());
  report(*error, fault.address);
}

void raise_error_of_kind(ErrorKind kind, std::uintptr_t address) {
  arithmetic::Extended::reset_unit();
  if (!error_handling_set_up) end_with_runtime_error(runtime_error_number(kind), address);
  report(kind == ErrorKind::kInvalidPointer ? *invalid_pointer_error : *out_of_memory_error,
         address);
}

}  // namespace mixcalc::errors
