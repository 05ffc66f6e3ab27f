// The module and the program's path on Linux: the program's own bounds from the linker, its
// libraries from the loader, its path from /proc.
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "platform/copy_text.h"
#include "platform/platform.h"

extern "C" const ElfW(Ehdr) __ehdr_start;  // the program's first byte, from the linker
extern "C" const char _end[];              // the byte after the program's last one

namespace mixcalc::platform {
namespace {

// What a deleted program's path ends with in /proc.
constexpr char kDeletedSuffix[] = " (deleted)";
constexpr char kFallbackProgramName[] = "mixcalc";

struct ModuleSearch {
  std::uintptr_t address;
  std::uintptr_t base;
  const char* path;
};

int find_module_segment(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->base = info->dlpi_addr;
      search->path = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

const char* path_separators() { return "/"; }

bool find_module(std::uintptr_t address, std::uintptr_t* base, char* path, std::size_t capacity) {
  assert(capacity >= 1);
  const auto program_start = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  const auto program_end = reinterpret_cast<std::uintptr_t>(_end);
  if (address >= program_start && address < program_end) {
    *base = program_start;
    get_program_path(path, capacity);
    return true;
  }
  // Libraries: dl_iterate_phdr holds the loader's lock, which is recursive, so a fault inside the
  // loader on this one thread cannot deadlock here.
  ModuleSearch search{address, 0, nullptr};
  if (dl_iterate_phdr(find_module_segment, &search) == 0) return false;
  *base = search.base;
  copy_text(search.path, path, capacity);
  return true;
}

void get_program_path(char* path, std::size_t capacity) {
  assert(capacity >= 1);
  // Read whole first: a path cut here would end inside a folder's name.
  char full[kPathCapacity];
  const ssize_t read = readlink("/proc/self/exe", full, sizeof full);
  if (read <= 0 || static_cast<std::size_t>(read) >= sizeof full) {
    copy_text(kFallbackProgramName, path, capacity);
    return;
  }
  auto length = static_cast<std::size_t>(read);
  full[length] = '\0';
  // The system marks a program deleted while it runs; a file really named so is still there.
  constexpr std::size_t kSuffixLength = sizeof kDeletedSuffix - 1;
  struct stat program;
  struct stat named;
  if (length > kSuffixLength &&
      std::memcmp(full + length - kSuffixLength, kDeletedSuffix, kSuffixLength) == 0 &&
      !(::stat(full, &named) == 0 && ::stat("/proc/self/exe", &program) == 0 &&
        named.st_dev == program.st_dev && named.st_ino == program.st_ino)) {
    length -= kSuffixLength;
    full[length] = '\0';
  }
  copy_text(full, path, capacity);
}

}  // namespace mixcalc::platform
