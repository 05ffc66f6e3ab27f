// Allocation that fails ends the run with the out-of-memory error made in advance, instead of an
// exception that nothing would catch. The program itself allocates nothing; this covers the
// runtime library.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "errors/error_termination.h"
#include "platform/fault_place.h"

namespace {

void* allocate(std::size_t size, std::uintptr_t caller) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) {
    mixcalc::errors::raise_error_of_kind(mixcalc::errors::ErrorKind::kOutOfMemory, caller);
  }
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size, mixcalc::platform::raised_fault_address());
}
void* operator new[](std::size_t size) {
  return allocate(size, mixcalc::platform::raised_fault_address());
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
