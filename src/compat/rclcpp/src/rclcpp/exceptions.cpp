// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/exceptions.hpp"

#include <string>

namespace rclcpp
{
namespace exceptions
{

// Builds rclcpp's exception objects. Each RCL error type inherits RCLErrorBase, which keeps the
// return code and message, and also a standard exception whose what() text is the prefix, a colon
// and the message. format_error renders a name-validation failure as three lines: the name kind
// and reason, the quoted name, and a caret under the bad character.
std::string
NameValidationError::format_error(
  const char * name_type,
  const char * name,
  const char * error_msg,
  size_t invalid_index)
{
  std::string msg = "";
  msg += std::string("Invalid ") + name_type + ": " + error_msg + ":\n";
  msg += std::string("  '") + name + "'\n";
  // The three leading spaces match the width of "  '" on the line above, so with name "abc!" and
  // invalid_index 3 the caret sits under '!'.
  msg += std::string("   ") + std::string(invalid_index, ' ') + "^\n";
  return msg;
}

RCLErrorBase::RCLErrorBase(rcl_ret_t ret, const std::string & message_in)
: ret(ret), message(message_in), file(), line(0), formatted_message(message_in)
{}

RCLError::RCLError(rcl_ret_t ret, const std::string & message, const std::string & prefix)
: RCLErrorBase(ret, message), std::runtime_error(prefix + ": " + message)
{}

// what() is built from the base's formatted_message rather than its raw message, so the base's
// formatting carries over.
RCLError::RCLError(const RCLErrorBase & base_exc, const std::string & prefix)
: RCLErrorBase(base_exc), std::runtime_error(prefix + ": " + base_exc.formatted_message)
{}

RCLBadAlloc::RCLBadAlloc(rcl_ret_t ret, const std::string & message)
: RCLErrorBase(ret, message), std::bad_alloc()
{}

RCLInvalidArgument::RCLInvalidArgument(
  rcl_ret_t ret, const std::string & message, const std::string & prefix)
: RCLErrorBase(ret, message), std::invalid_argument(prefix + ": " + message)
{}

RCLInvalidROSArgsError::RCLInvalidROSArgsError(
  rcl_ret_t ret, const std::string & message, const std::string & prefix)
: RCLErrorBase(ret, message), std::runtime_error(prefix + ": " + message)
{}

}  // namespace exceptions
}  // namespace rclcpp
