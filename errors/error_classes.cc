/*
 * Plain text is passed as a "%s" argument, so a percent sign in it is not taken for a format.
 */
#include "errors/error_classes.h"

namespace mixcalc::errors {

Exception::Exception(const char* message) {
  format_message(message_, kMessageCapacity, "%s", {message});
}

Exception::Exception(const char* format, std::initializer_list<FormatArg> args) {
  format_message(message_, kMessageCapacity, format, args);
}

}  // namespace mixcalc::errors
