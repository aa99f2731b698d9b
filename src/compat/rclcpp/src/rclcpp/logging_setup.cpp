// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "logging_setup.hpp"

#include <cstdarg>
#include <mutex>

#include "rcutils/error_handling.h"
#include "rcutils/logging.h"

namespace rclcpp
{
namespace detail
{

namespace
{

std::mutex &
console_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Lines from many executor threads go out one at a time, as with rclcpp's
// own output handler.
void
serialized_console_output_handler(
  const rcutils_log_location_t * location,
  int severity, const char * name, rcutils_time_point_value_t timestamp,
  const char * format, va_list * args)
{
  std::lock_guard<std::mutex> lock(console_mutex());
  rcutils_logging_console_output_handler(location, severity, name, timestamp, format, args);
}

}  // namespace

void
configure_logging(const RosArguments & arguments)
{
  // A handler that a program or a test installed is left in place, even
  // when rcutils is initialised only now; only rcutils' bare console handler
  // is replaced by the serialised one.
  rcutils_logging_output_handler_t installed = rcutils_logging_get_output_handler();
  if (!g_rcutils_logging_initialized) {
    if (rcutils_logging_initialize() != RCUTILS_RET_OK) {
      rcutils_reset_error();
    }
  }
  if (installed == nullptr || installed == rcutils_logging_console_output_handler) {
    rcutils_logging_set_output_handler(serialized_console_output_handler);
  } else {
    rcutils_logging_set_output_handler(installed);
  }
  if (arguments.default_log_level) {
    rcutils_logging_set_default_logger_level(*arguments.default_log_level);
  }
  for (const auto & logger_level : arguments.logger_levels) {
    if (rcutils_logging_set_logger_level(
        logger_level.first.c_str(), logger_level.second) != RCUTILS_RET_OK)
    {
      rcutils_reset_error();
    }
  }
}

}  // namespace detail
}  // namespace rclcpp
