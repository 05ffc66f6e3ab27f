#include "errors/message_catalogue.h"

namespace mixcalc::errors {
namespace {

struct CatalogueEntry {
  MessageId id;
  const char* text;
};

constexpr CatalogueEntry kCatalogue[] = {
    {kMsgExternalException, "External exception %x"},
    {kMsgAccessViolationInModule, "Access violation at address %p in module '%s'. %s of address %p"},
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

}  // namespace

const char* load_message(MessageId id) {
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.id == id) return entry.text;
  }
  return "";
}

}  // namespace mixcalc::errors
