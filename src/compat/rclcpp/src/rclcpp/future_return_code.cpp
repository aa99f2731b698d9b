// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/future_return_code.hpp"

#include <string>
#include <type_traits>

namespace rclcpp
{

// Prints and names FutureReturnCode values. Each known value becomes its name followed by its
// numeric value in parentheses.
std::ostream &
operator<<(std::ostream & os, const rclcpp::FutureReturnCode & future_return_code)
{
  return os << to_string(future_return_code);
}

std::string
to_string(const rclcpp::FutureReturnCode & future_return_code)
{
  using enum_type = std::underlying_type<FutureReturnCode>::type;
  // A value that matches no case keeps this prefix, so 7 gives "Unknown enum value (7)".
  std::string prefix = "Unknown enum value (";
  // The number is taken from the underlying integer type, because the enum itself has no to_string
  // overload.
  std::string ret_as_string = std::to_string(static_cast<enum_type>(future_return_code));
  switch (future_return_code) {
    case FutureReturnCode::SUCCESS:
      prefix = "SUCCESS (";
      break;
    case FutureReturnCode::INTERRUPTED:
      prefix = "INTERRUPTED (";
      break;
    case FutureReturnCode::TIMEOUT:
      prefix = "TIMEOUT (";
      break;
  }
  return prefix + ret_as_string + ")";
}

}  // namespace rclcpp
