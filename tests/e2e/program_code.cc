/*
 * Leads from a fault report to the machine code around the fault. report_address takes the
 * hexadecimal offset out of the report's first line; code_at adds it to the ELF header's virtual
 * address and maps the sum back to a file position through the program headers. The process's real
 * load address is not needed, because the offset already counts from the program's first byte.
 */
#include "program_code.h"

#include <link.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace mixcalc::e2e {

std::optional<std::uintptr_t> report_address(std::string_view report) {
  const std::size_t line_end = report.find(".\r\n");
  // The last " at " of the line is taken, so an earlier one in the message does no harm. For "...
  // at 00001A6A." the digits start four characters further on and give 0x1A6A.
  const std::size_t at = report.substr(0, line_end).rfind(" at ");
  if (line_end == std::string_view::npos || at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = report.substr(at + 4, line_end - at - 4);
  std::uintptr_t address = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
  // A field with anything but hexadecimal digits in it is refused whole, not cut short.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return address;
}

std::string code_at(const std::string& path, std::uintptr_t offset, std::size_t before,
                    std::string& problem) {
  std::ifstream file(path, std::ios::binary);
  ElfW(Ehdr) header{};
  // The entry size must match, because the table is read below straight into an array of this
  // struct.
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_phentsize != sizeof(ElfW(Phdr))) {
    problem = path + " is no ELF file of this processor's class";
    return "";
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!file.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(ElfW(Phdr))))) {
    problem = "cannot read the program headers of " + path;
    return "";
  }
  // The program's first byte in memory is the ELF header, at the start of the segment from the
  // file's start.
  std::optional<std::uintptr_t> first_byte;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && segment.p_offset == 0) first_byte = segment.p_vaddr;
  }
  if (!first_byte) {
    problem = "no segment of " + path + " holds its ELF header";
    return "";
  }
  if (offset < before) {
    problem = "the address lies in the ELF header";
    return "";
  }
  // With the first byte at 0x400000, an offset of 0x1A6A and two bytes before it, the range is
  // 0x401A68 to 0x401A6A, three bytes.
  const std::uintptr_t start = *first_byte + offset - before;
  const std::size_t count = before + 1;
  for (const ElfW(Phdr) & segment : segments) {
    // The bound is p_filesz, not p_memsz: memory beyond it is zero-filled at load and has no bytes
    // in the file.
    if (segment.p_type != PT_LOAD || start < segment.p_vaddr ||
        start + count > segment.p_vaddr + segment.p_filesz) {
      continue;
    }
    std::string code(count, '\0');
    file.seekg(static_cast<std::streamoff>(segment.p_offset + (start - segment.p_vaddr)));
    if (file.read(code.data(), static_cast<std::streamsize>(count))) return code;
  }
  problem = "no loaded segment of " + path + " holds the bytes at the address";
  return "";
}

}  // namespace mixcalc::e2e
