// The module and the program's path under WASI. Code has no addresses here, so a fault's address is
// the place the dialogue marked last (fault_place.h), and a module is not a file that the program
// could name: every report names the program itself.
#include <cassert>
#include <cstdint>

#include "platform/copy_text.h"
#include "platform/platform.h"

namespace mixcalc::platform {
namespace {

constexpr char kProgramName[] = "mixcalc";

}  // namespace

const char* path_separators() { return "/"; }

// Every place belongs to the program: its number is the report's address field as it is.
bool find_module(std::uintptr_t, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  *base = 0;
  copy_text(kProgramName, path, capacity);
  return true;
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  copy_text(kProgramName, path, capacity);
}

}  // namespace mixcalc::platform
