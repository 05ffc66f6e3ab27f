// The error objects: a class per kind of fault, each reporting its own name, all allocation-free
// (the message lives in the object) so that one can be made when memory is short.
#ifndef MIXCALC_ERRORS_ERROR_CLASSES_H_
#define MIXCALC_ERRORS_ERROR_CLASSES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "errors/message_format.h"
#include "platform/platform.h"

namespace mixcalc::errors {

class Exception {
 public:
  // Room for the longest message: an access violation with a 260-byte module name and two
  // 16-digit addresses.
  static constexpr std::size_t kMessageCapacity = 400;

  explicit Exception(const char* message);
  Exception(const char* format, std::initializer_list<FormatArg> args);
  virtual ~Exception() = default;
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;

  virtual const char* class_name() const { return "Exception"; }
  const char* message() const { return message_; }

 private:
  char message_[kMessageCapacity];
};

class EHeapException : public Exception {
 public:
  using Exception::Exception;
  const char* class_name() const override { return "EHeapException"; }
};

class EOutOfMemory final : public EHeapException {
 public:
  using EHeapException::EHeapException;
  const char* class_name() const override { return "EOutOfMemory"; }
};

class EInvalidPointer final : public EHeapException {
 public:
  using EHeapException::EHeapException;
  const char* class_name() const override { return "EInvalidPointer"; }
};

class EInOutError final : public Exception {
 public:
  EInOutError(const char* message, std::int32_t error_code)
      : Exception(message), error_code_(error_code) {}
  EInOutError(const char* format, std::initializer_list<FormatArg> args, std::int32_t error_code)
      : Exception(format, args), error_code_(error_code) {}
  const char* class_name() const override { return "EInOutError"; }
  // The I/O status that caused it.
  std::int32_t error_code() const { return error_code_; }

 private:
  std::int32_t error_code_;
};

// Made from a platform fault, whose record it keeps.
class EExternal : public Exception {
 public:
  EExternal(const char* message, const platform::FaultRecord& fault)
      : Exception(message), fault_(fault) {}
  EExternal(const char* format, std::initializer_list<FormatArg> args,
            const platform::FaultRecord& fault)
      : Exception(format, args), fault_(fault) {}
  const char* class_name() const override { return "EExternal"; }
  const platform::FaultRecord& fault() const { return fault_; }

 private:
  platform::FaultRecord fault_;
};

class EExternalException final : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EExternalException"; }
};

class EIntError : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EIntError"; }
};

class EDivByZero final : public EIntError {
 public:
  using EIntError::EIntError;
  const char* class_name() const override { return "EDivByZero"; }
};

class ERangeError final : public EIntError {
 public:
  using EIntError::EIntError;
  const char* class_name() const override { return "ERangeError"; }
};

class EIntOverflow final : public EIntError {
 public:
  using EIntError::EIntError;
  const char* class_name() const override { return "EIntOverflow"; }
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EMathError"; }
};

class EInvalidOp final : public EMathError {
 public:
  using EMathError::EMathError;
  const char* class_name() const override { return "EInvalidOp"; }
};

class EZeroDivide final : public EMathError {
 public:
  using EMathError::EMathError;
  const char* class_name() const override { return "EZeroDivide"; }
};

class EOverflow final : public EMathError {
 public:
  using EMathError::EMathError;
  const char* class_name() const override { return "EOverflow"; }
};

class EUnderflow final : public EMathError {
 public:
  using EMathError::EMathError;
  const char* class_name() const override { return "EUnderflow"; }
};

class EAccessViolation final : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EAccessViolation"; }
};

class EPrivilege final : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EPrivilege"; }
};

class EStackOverflow final : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EStackOverflow"; }
};

class EControlC final : public EExternal {
 public:
  using EExternal::EExternal;
  const char* class_name() const override { return "EControlC"; }
};

// Every class that objects are made of (the bases with leaves are never made themselves). Storage
// for an error object is sized from the largest of them; making an object of a class not listed
// here fails to compile when it would not fit (error_kinds.cc).
template <class... Classes>
struct ErrorClassList {
  static constexpr std::size_t kLargestSize = std::max({sizeof(Classes)...});
  static constexpr std::size_t kLargestAlignment = std::max({alignof(Classes)...});
};
using MadeErrorClasses =
    ErrorClassList<EOutOfMemory, EInvalidPointer, EInOutError, EExternalException, EDivByZero,
                   ERangeError, EIntOverflow, EInvalidOp, EZeroDivide, EOverflow, EUnderflow,
                   EAccessViolation, EPrivilege, EStackOverflow, EControlC>;

}  // namespace mixcalc::errors

#endif  // MIXCALC_ERRORS_ERROR_CLASSES_H_
