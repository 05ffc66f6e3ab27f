// The console's code pages on Windows, which the console itself applies to what it shows and
// reads. They belong to the console, shared with the parent and every later program in it, so
// the ones the program found are put back when it ends: at its own exit, and when Ctrl+C,
// Ctrl+Break or the closing of the window ends it.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace mixcalc::platform {
namespace {

// The console's code pages as the program found them before it set its own (0: not changed), put
// back after the run's last byte.
UINT found_input_code_page = 0;
UINT found_output_code_page = 0;

void put_back_found_code_pages() {
  if (found_input_code_page != 0) SetConsoleCP(found_input_code_page);
  if (found_output_code_page != 0) SetConsoleOutputCP(found_output_code_page);
}

// Runs on a thread of the system's own, before the default action ends the process.
BOOL WINAPI put_back_on_a_console_event(DWORD) {
  put_back_found_code_pages();
  return FALSE;  // the default action goes on
}

// Once, before the first code page is changed, so that no event finds it changed unwatched.
void watch_console_events() {
  static const bool watched = SetConsoleCtrlHandler(put_back_on_a_console_event, TRUE) != 0;
  static_cast<void>(watched);
}

// Sets one of the console's code pages, keeping the first one found in `found`.
bool set_code_page(UINT(WINAPI* get)(), BOOL(WINAPI* set)(UINT), UINT& found,
                   std::uint32_t code_page) {
  watch_console_events();
  const UINT before = get();
  if (set(code_page) == 0) return false;
  if (found == 0) found = before;
  return true;
}

}  // namespace

// The console itself shows the bytes in its output code page.
void bind_standard_output(Handle, DeviceKind) {}

bool set_console_input_code_page(std::uint32_t code_page) {
  return set_code_page(GetConsoleCP, SetConsoleCP, found_input_code_page, code_page);
}

bool set_console_output_code_page(std::uint32_t code_page) {
  return set_code_page(GetConsoleOutputCP, SetConsoleOutputCP, found_output_code_page, code_page);
}

void convert_ansi_to_oem(char* text) {
  // In place is allowed for the ANSI form of the call.
  CharToOemA(text, text);
}

bool is_lead_byte(std::uint8_t byte) { return IsDBCSLeadByte(byte) != 0; }

bool file_names_are_utf8() { return GetACP() == CP_UTF8; }

void exit_process(int exit_code) {
  put_back_found_code_pages();
  ExitProcess(static_cast<UINT>(exit_code));
}

}  // namespace mixcalc::platform
