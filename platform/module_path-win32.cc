// The module and the program's path on Windows: the module is the allocation that holds an
// address, its path the one the system loaded it from.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace mixcalc::platform {
namespace {

// GetModuleFileNameA cuts a long path and, on the oldest systems, leaves it unterminated; the
// buffer is terminated here whatever the system did. `capacity` must be at least 1.
DWORD module_path(HMODULE module, char* path, std::size_t capacity) {
  const DWORD size = static_cast<DWORD>(std::min<std::size_t>(capacity, 0x7FFFFFFF));
  const DWORD length = GetModuleFileNameA(module, path, size);
  path[std::min<DWORD>(length, size - 1)] = '\0';
  return length;
}

}  // namespace

const char* path_separators() { return "\\"; }

bool find_module(std::uintptr_t address, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &region, sizeof region) == 0 ||
      region.State != MEM_COMMIT || region.AllocationBase == nullptr) {
    return false;
  }
  if (module_path(static_cast<HMODULE>(region.AllocationBase), path, capacity) == 0) return false;
  *base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  module_path(nullptr, path, capacity);
}

}  // namespace mixcalc::platform
