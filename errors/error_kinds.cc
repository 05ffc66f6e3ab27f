/*
 * Turns a fault code, an I/O status or an error kind into an error object built in storage that
 * the caller supplies. A fault code is searched for in one table to get its kind; the kind then
 * indexes a second table, whose row gives the maker function, the message and the runtime error
 * number. I/O statuses skip the kinds and have a table of their own. The looked-up texts are
 * shared by the makers, so look_up_error_texts has to run before an object is made if its message
 * is to have words.
 */
#include "errors/error_kinds.h"

#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "errors/message_catalogue.h"
#include "errors/report.h"
#include "platform/fault_codes.h"

namespace mixcalc::errors {
namespace {

using Args = std::initializer_list<FormatArg>;

// How an object of a kind is made in `storage`, from the kind's looked-up text and, for a platform
// fault, the record that it holds.
using MakeError = Exception* (*)(const char* text, const platform::FaultRecord& fault,
                                 ErrorStorage& storage);

// Makes a `Class` in `storage`; a class that would not fit there does not compile.
template <class Class, class... Args>
Exception* place(ErrorStorage& storage, Args&&... args) {
  static_assert(sizeof(Class) <= sizeof(ErrorStorage) && alignof(Class) <= alignof(ErrorStorage),
                "an error class larger than ErrorStorage: list it in MadeErrorClasses");
  // Placement new allocates nothing; an object already in the storage is overwritten without its
  // destructor being run.
  return new (&storage) Class(std::forward<Args>(args)...);
}

// A class whose message is the kind's text as it stands.
template <class Class>
Exception* make(const char* text, const platform::FaultRecord& fault, ErrorStorage& storage) {
  // The choice is made at compile time because the branch not taken would not compile: the memory
  // errors have no constructor that takes a record.
  if constexpr (std::is_constructible_v<Class, const char*, const platform::FaultRecord&>) {
    return place<Class>(storage, text, fault);
  } else {
    return place<Class>(storage, text);  // the memory errors hold no record
  }
}

// Its message names the module holding the fault address when there is one.
Exception* make_access_violation(const char* text, const platform::FaultRecord& fault,
                                 ErrorStorage& storage);

// The message is a format that shows the fault code.
Exception* make_external_exception(const char* format, const platform::FaultRecord& fault,
                                   ErrorStorage& storage) {
  // The argument list lives only until the end of this statement, which is enough because the
  // constructor formats the message at once.
  return place<EExternalException>(storage, format, Args{fault.code}, fault);
}

struct KindRow {
  ErrorKind kind;
  MakeError make;
  MessageId message;
  // A byte, so 255 is the largest number a row can give. Numbers may repeat: both kinds of
  // division by zero have 200.
  std::uint8_t runtime_error;
};

// One row per kind, in ErrorKind's order.
constexpr KindRow kKinds[] = {
    {ErrorKind::kOutOfMemory, make<EOutOfMemory>, kMsgOutOfMemory, 203},
    {ErrorKind::kInvalidPointer, make<EInvalidPointer>, kMsgInvalidPointer, 204},
    {ErrorKind::kDivByZero, make<EDivByZero>, kMsgDivisionByZero, 200},
    {ErrorKind::kRangeError, make<ERangeError>, kMsgRangeCheckError, 201},
    {ErrorKind::kIntOverflow, make<EIntOverflow>, kMsgIntegerOverflow, 215},
    {ErrorKind::kInvalidOp, make<EInvalidOp>, kMsgInvalidFloatingPointOperation, 207},
    {ErrorKind::kZeroDivide, make<EZeroDivide>, kMsgFloatingPointDivisionByZero, 200},
    {ErrorKind::kOverflow, make<EOverflow>, kMsgFloatingPointOverflow, 205},
    {ErrorKind::kUnderflow, make<EUnderflow>, kMsgFloatingPointUnderflow, 206},
    {ErrorKind::kAccessViolation, make_access_violation, kMsgAccessViolation, 216},
    {ErrorKind::kPrivilege, make<EPrivilege>, kMsgPrivilegedInstruction, 218},
    {ErrorKind::kControlC, make<EControlC>, kMsgControlC, 217},
    {ErrorKind::kStackOverflow, make<EStackOverflow>, kMsgStackOverflow, 202},
    {ErrorKind::kExternalException, make_external_exception, kMsgExternalException, 255},
};
// With a row missing, row_of would read past the table's end for the last kind.
static_assert(std::size(kKinds) == kErrorKindCount);

// row_of indexes by the kind's value without searching, so the order has to match the enum.
// Swapping the first two rows, for example, puts kind 1 at index 0 and stops the build.
constexpr bool each_row_is_its_kind() {
  for (std::size_t i = 0; i < kErrorKindCount; ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(each_row_is_its_kind(), "row i of kKinds must be the kind numbered i");

// Several codes may share a kind, as three do for kInvalidOp. The two memory kinds have no code
// here; they are made through make_error_of_kind.
struct FaultCodeRow {
  std::uint32_t code;
  ErrorKind kind;
};

// In search order; every code not listed is an external exception.
constexpr FaultCodeRow kFaultCodes[] = {
    {platform::kFaultIntegerDivideByZero, ErrorKind::kDivByZero},
    {platform::kFaultArrayBoundsExceeded, ErrorKind::kRangeError},
    {platform::kFaultIntegerOverflow, ErrorKind::kIntOverflow},
    {platform::kFaultFloatInvalidOperation, ErrorKind::kInvalidOp},
    {platform::kFaultFloatStackCheck, ErrorKind::kInvalidOp},
    {platform::kFaultFloatInexactResult, ErrorKind::kInvalidOp},
    {platform::kFaultFloatDivideByZero, ErrorKind::kZeroDivide},
    {platform::kFaultFloatOverflow, ErrorKind::kOverflow},
    {platform::kFaultFloatUnderflow, ErrorKind::kUnderflow},
    {platform::kFaultFloatDenormalOperand, ErrorKind::kUnderflow},
    {platform::kFaultAccessViolation, ErrorKind::kAccessViolation},
    {platform::kFaultPrivilegedInstruction, ErrorKind::kPrivilege},
    {platform::kFaultControlCExit, ErrorKind::kControlC},
    {platform::kFaultStackOverflow, ErrorKind::kStackOverflow},
};

struct InOutMessageRow {
  std::int32_t status;
  MessageId message;
};

// In search order; any other status gets "I/O error %d".
constexpr InOutMessageRow kInOutMessages[] = {
    {2, kMsgFileNotFound},          {3, kMsgInvalidFilename},       {4, kMsgTooManyOpenFiles},
    {5, kMsgFileAccessDenied},      {100, kMsgReadBeyondEndOfFile}, {101, kMsgDiskFull},
    {106, kMsgInvalidNumericInput},
};
constexpr std::size_t kInOutMessageCount = sizeof kInOutMessages / sizeof kInOutMessages[0];

// The texts as set-up looked them up.
const char* kind_texts[kErrorKindCount] = {};
// Parallel to kInOutMessages: entry i is the text of row i.
const char* in_out_texts[kInOutMessageCount] = {};
// Starts as an empty string, not null, because make_in_out_error passes it on as a format without
// a check.
const char* in_out_format = "";

const KindRow& row_of(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// An entry is null until the look-up has run; the makers get an empty string instead, since they
// hand the text to the message formatter.
const char* text_of(ErrorKind kind) {
  const char* text = kind_texts[static_cast<std::size_t>(kind)];
  return text != nullptr ? text : "";
}

// The accessed address's access word: "Read" for a read, "Write" for any other access.
const char* access_word(const platform::FaultRecord& fault) {
  // info[0] is read only when the record says it is there; a record without details counts as a
  // read.
  const bool read = fault.info_count < 1 || fault.info[0] == platform::kAccessRead;
  return load_message(read ? kMsgRead : kMsgWrite);
}

// The text handed in serves only the case without a module. The message with a module is another
// format, with the module's name as an extra second argument, and is looked up here.
Exception* make_access_violation(const char* text, const platform::FaultRecord& fault,
                                 ErrorStorage& storage) {
  // The accessed address is the second detail; a record with fewer than two shows 0.
  const std::uintptr_t accessed = fault.info_count >= 2 ? fault.info[1] : 0;
  char path[platform::kPathCapacity];
  std::uintptr_t base = 0;
  if (platform::find_module(fault.address, &base, path, sizeof path)) {
    char module[kModuleNameCapacity];
    extract_module_name(path, module, sizeof module, kPathOrDriveSeparators, platform::is_lead_byte,
                        platform::file_names_are_utf8());
    // The name may sit in a local buffer because the constructor writes the finished message into
    // the object before this function returns.
    return place<EAccessViolation>(storage, load_message(kMsgAccessViolationInModule),
                                   Args{fault.address, module, access_word(fault), accessed},
                                   fault);
  }
  return place<EAccessViolation>(storage, text, Args{fault.address, access_word(fault), accessed},
                                 fault);
}

}  // namespace

// For example, kFaultFloatDenormalOperand gives kUnderflow, which leads to an EUnderflow and the
// number 206. kFaultInOut is not among the rows; handle_fault tests for it before it comes here.
ErrorKind kind_of_fault(std::uint32_t code) {
  for (const FaultCodeRow& row : kFaultCodes) {
    if (row.code == code) return row.kind;
  }
  return ErrorKind::kExternalException;
}

// Reads only the constant table, so it works before the texts are looked up; handle_fault relies
// on that while error handling is not set up.
int runtime_error_number(ErrorKind kind) { return row_of(kind).runtime_error; }

// Has to come before the memory errors are made in set_up_error_handling: an object copies its
// message when constructed, so a later look-up would not change it.
void look_up_error_texts() {
  for (std::size_t i = 0; i < kErrorKindCount; ++i) kind_texts[i] = load_message(kKinds[i].message);
  for (std::size_t i = 0; i < kInOutMessageCount; ++i) {
    in_out_texts[i] = load_message(kInOutMessages[i].message);
  }
  in_out_format = load_message(kMsgInOutError);
}

Exception* make_error_from_fault(const platform::FaultRecord& fault, ErrorStorage& storage) {
  const ErrorKind kind = kind_of_fault(fault.code);
  return row_of(kind).make(text_of(kind), fault, storage);
}

// Status 100 matches a row and gets that row's text as it stands; status 7 matches none, so the
// format gives "I/O error 7". The object keeps the status in both cases.
Exception* make_in_out_error(std::int32_t status, ErrorStorage& storage) {
  for (std::size_t i = 0; i < kInOutMessageCount; ++i) {
    if (kInOutMessages[i].status == status) {
      return place<EInOutError>(storage, in_out_texts[i] != nullptr ? in_out_texts[i] : "", status);
    }
  }
  return place<EInOutError>(storage, in_out_format, Args{status}, status);
}

// The memory kinds' makers ignore the empty record; a kind whose class holds a record would store
// it as its own.
Exception* make_error_of_kind(ErrorKind kind, ErrorStorage& storage) {
  return row_of(kind).make(text_of(kind), platform::FaultRecord{}, storage);
}

}  // namespace mixcalc::errors
