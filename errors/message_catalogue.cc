/*
 * Gives the text that belongs to a message number. A table of number and text pairs is rearranged
 * by the compiler into an array indexed by number, and the look-up reads only that array, so
 * nothing is built at run time. Texts with directives are formats, whose arguments the caller must
 * supply in the order in which the directives stand.
 */
#include "errors/message_catalogue.h"

#include <array>
#include <cstddef>

namespace mixcalc::errors {
namespace {

struct CatalogueEntry {
  MessageId id;
  const char* text;
};

constexpr CatalogueEntry kCatalogue[] = {
    {kMsgExternalException, "External exception %x"},
    {kMsgAccessViolationInModule,
     "Access violation at address %p in module '%s'. %s of address %p"},
    {kMsgInvalidPointer, "Invalid pointer operation"},
    {kMsgAccessViolation, "Access violation at address %p. %s of address %p"},
    {kMsgStackOverflow, "Stack overflow"},
    {kMsgControlC, "Control-C hit"},
    {kMsgPrivilegedInstruction, "Privileged instruction"},
    {kMsgReportFormat, "Exception %s in module %s at %p.\r\n%s%s\r\n"},
    {kMsgRead, "Read"},
    {kMsgWrite, "Write"},
    {kMsgOutOfMemory, "Out of memory"},
    {kMsgInOutError, "I/O error %d"},
    {kMsgFileNotFound, "File not found"},
    {kMsgInvalidFilename, "Invalid filename"},
    {kMsgTooManyOpenFiles, "Too many open files"},
    {kMsgFileAccessDenied, "File access denied"},
    {kMsgReadBeyondEndOfFile, "Read beyond end of file"},
    {kMsgDiskFull, "Disk full"},
    {kMsgInvalidNumericInput, "Invalid numeric input"},
    {kMsgDivisionByZero, "Division by zero"},
    {kMsgRangeCheckError, "Range check error"},
    {kMsgIntegerOverflow, "Integer overflow"},
    {kMsgInvalidFloatingPointOperation, "Invalid floating point operation"},
    {kMsgFloatingPointDivisionByZero, "Floating point division by zero"},
    {kMsgFloatingPointOverflow, "Floating point overflow"},
    {kMsgFloatingPointUnderflow, "Floating point underflow"},
};

// The catalogue indexed by number, made at compile time: a look-up is one load.
constexpr std::uint16_t kFirstId = 65491;
// 45 slots, for 65491 to 65535, the largest value a 16-bit number can have.
constexpr std::size_t kIdCount = 65536 - kFirstId;
constexpr auto kIndex = [] {
  std::array<const char*, kIdCount> index{};
  // An entry numbered below kFirstId would fall outside the array, which a constant expression
  // does not allow, so the build stops.
  for (const CatalogueEntry& entry : kCatalogue) index[entry.id - kFirstId] = entry.text;
  return index;
}();

}  // namespace

const char* load_message(MessageId id) {
  // No upper check is needed, as a 16-bit id gives index 44 at most. 65492 passes this test, but
  // its slot is still null and gives the empty text.
  if (id < kFirstId) return "";
  const char* text = kIndex[id - kFirstId];
  return text != nullptr ? text : "";
}

}  // namespace mixcalc::errors
