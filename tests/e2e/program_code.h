// The machine code of the Linux program under test as its file holds it, found by a fault
// report's address field: the fault's offset from the program's first byte in memory, where the
// segment that holds the ELF header is loaded.
#ifndef MIXCALC_TESTS_E2E_PROGRAM_CODE_H_
#define MIXCALC_TESTS_E2E_PROGRAM_CODE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mixcalc::e2e {

// The address field of a report's first line ("... at 00001A6A."), or nothing when there is none.
std::optional<std::uintptr_t> report_address(std::string_view report);

// The `before` bytes in front of `offset` and the byte at it, read from the ELF file at `path`
// (of this processor's class) through its program headers. Empty, with `problem` set, when the
// file cannot be read or no loaded segment holds them all. Example: code_at(path, 0x1A6A, 2)
// gives "\xD8\xF1\x9B" where an fdiv is followed by the wait at 0x1A6A.
std::string code_at(const std::string& path, std::uintptr_t offset, std::size_t before,
                    std::string& problem);

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PROGRAM_CODE_H_
