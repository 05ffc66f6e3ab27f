#include "errors/error_kinds.h"

#include "errors/message_catalogue.h"
#include "errors/report.h"
#include "platform/fault_codes.h"

namespace mixcalc::errors {
namespace {

// Every error object is made in an ErrorStorage.
static_assert(sizeof(EExternal) <= sizeof(ErrorStorage) &&
              sizeof(EInOutError) <= sizeof(ErrorStorage));
static_assert(alignof(EExternal) <= alignof(ErrorStorage));

struct KindRow {
  ErrorKind kind;
  MessageId message;
  std::uint8_t runtime_error;
};

// Indexed by ErrorKind. The access violation's and external exception's messages are formats.
constexpr KindRow kKinds[] = {
    {ErrorKind::kOutOfMemory, kMsgOutOfMemory, 203},
    {ErrorKind::kInvalidPointer, kMsgInvalidPointer, 204},
    {ErrorKind::kDivByZero, kMsgDivisionByZero, 200},
    {ErrorKind::kRangeError, kMsgRangeCheckError, 201},
    {ErrorKind::kIntOverflow, kMsgIntegerOverflow, 215},
    {ErrorKind::kInvalidOp, kMsgInvalidFloatingPointOperation, 207},
    {ErrorKind::kZeroDivide, kMsgFloatingPointDivisionByZero, 200},
    {ErrorKind::kOverflow, kMsgFloatingPointOverflow, 205},
    {ErrorKind::kUnderflow, kMsgFloatingPointUnderflow, 206},
    {ErrorKind::kAccessViolation, kMsgAccessViolation, 216},
    {ErrorKind::kPrivilege, kMsgPrivilegedInstruction, 218},
    {ErrorKind::kControlC, kMsgControlC, 217},
    {ErrorKind::kStackOverflow, kMsgStackOverflow, 202},
    {ErrorKind::kExternalException, kMsgExternalException, 255},
};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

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
const char* kind_texts[kKindCount] = {};
const char* in_out_texts[kInOutMessageCount] = {};
const char* in_out_format = "";

const char* text_of(ErrorKind kind) {
  const char* text = kind_texts[static_cast<std::size_t>(kind)];
  return text != nullptr ? text : "";
}

// The accessed address's access word: "Read" for a read, "Write" for any other access.
const char* access_word(const platform::FaultRecord& fault) {
  const bool read = fault.info_count < 1 || fault.info[0] == platform::kAccessRead;
  return load_message(read ? kMsgRead : kMsgWrite);
}

Exception* make_access_violation(const platform::FaultRecord& fault, ErrorStorage& storage) {
  const std::uintptr_t accessed = fault.info_count >= 2 ? fault.info[1] : 0;
  char path[platform::kPathCapacity];
  std::uintptr_t base = 0;
  if (platform::find_module(fault.address, &base, path, sizeof path)) {
    char module[kModuleNameCapacity];
    extract_module_name(path, module, sizeof module, kPathOrDriveSeparators,
                        platform::is_lead_byte);
    return new (&storage)
        EAccessViolation(load_message(kMsgAccessViolationInModule),
                         {fault.address, module, access_word(fault), accessed}, fault);
  }
  return new (&storage) EAccessViolation(load_message(kMsgAccessViolation),
                                         {fault.address, access_word(fault), accessed}, fault);
}

}  // namespace

ErrorKind kind_of_fault(std::uint32_t code) {
  for (const FaultCodeRow& row : kFaultCodes) {
    if (row.code == code) return row.kind;
  }
  return ErrorKind::kExternalException;
}

int runtime_error_number(ErrorKind kind) {
  return kKinds[static_cast<std::size_t>(kind)].runtime_error;
}

void look_up_error_texts() {
  for (std::size_t i = 0; i < kKindCount; ++i) kind_texts[i] = load_message(kKinds[i].message);
  for (std::size_t i = 0; i < kInOutMessageCount; ++i) {
    in_out_texts[i] = load_message(kInOutMessages[i].message);
  }
  in_out_format = load_message(kMsgInOutError);
}

Exception* make_error_from_fault(const platform::FaultRecord& fault, ErrorStorage& storage) {
  const ErrorKind kind = kind_of_fault(fault.code);
  const char* text = text_of(kind);
  switch (kind) {
    case ErrorKind::kDivByZero:
      return new (&storage) EDivByZero(text, fault);
    case ErrorKind::kRangeError:
      return new (&storage) ERangeError(text, fault);
    case ErrorKind::kIntOverflow:
      return new (&storage) EIntOverflow(text, fault);
    case ErrorKind::kInvalidOp:
      return new (&storage) EInvalidOp(text, fault);
    case ErrorKind::kZeroDivide:
      return new (&storage) EZeroDivide(text, fault);
    case ErrorKind::kOverflow:
      return new (&storage) EOverflow(text, fault);
    case ErrorKind::kUnderflow:
      return new (&storage) EUnderflow(text, fault);
    case ErrorKind::kAccessViolation:
      return make_access_violation(fault, storage);
    case ErrorKind::kPrivilege:
      return new (&storage) EPrivilege(text, fault);
    case ErrorKind::kControlC:
      return new (&storage) EControlC(text, fault);
    case ErrorKind::kStackOverflow:
      return new (&storage) EStackOverflow(text, fault);
    case ErrorKind::kOutOfMemory:
    case ErrorKind::kInvalidPointer:
    case ErrorKind::kExternalException:
      break;
  }
  return new (&storage) EExternalException(text, {fault.code}, fault);
}

Exception* make_in_out_error(std::int32_t status, ErrorStorage& storage) {
  for (std::size_t i = 0; i < kInOutMessageCount; ++i) {
    if (kInOutMessages[i].status == status) {
      return new (&storage) EInOutError(in_out_texts[i] != nullptr ? in_out_texts[i] : "", status);
    }
  }
  return new (&storage) EInOutError(in_out_format, {status}, status);
}

Exception* make_error_of_kind(ErrorKind kind, ErrorStorage& storage) {
  if (kind == ErrorKind::kInvalidPointer) return new (&storage) EInvalidPointer(text_of(kind));
  return new (&storage) EOutOfMemory(text_of(ErrorKind::kOutOfMemory));
}

}  // namespace mixcalc::errors
