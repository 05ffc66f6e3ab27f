// The error objects: a class per kind of fault, each reporting its own name, all allocation-free
// (the message lives in the object) so that one can be made when memory is short.
#ifndef MIXCALC_ERRORS_ERROR_CLASSES_H_
#define MIXCALC_ERRORS_ERROR_CLASSES_H_

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "errors/message_format.h"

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
  using Exception::Exception;
  const char* class_name() const override { return "EInOutError"; }
};

// Made from a platform fault.
class EExternal : public Exception {
 public:
  using Exception::Exception;
  const char* class_name() const override { return "EExternal"; }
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
