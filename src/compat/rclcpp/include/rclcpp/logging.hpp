// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
//
// rclcpp's logging macros. They hand printf-style formats to rcutils, so
// severity thresholds, the console format (RCUTILS_CONSOLE_OUTPUT_FORMAT)
// and the output handler are rcutils' own.
#ifndef RCLCPP__LOGGING_HPP_
#define RCLCPP__LOGGING_HPP_

#include <sstream>
#include <type_traits>

#include "rclcpp/logger.hpp"
#include "rcutils/logging_macros.h"

// Compile-time check that the first argument, with reference and const/volatile removed, is
// exactly rclcpp::Logger. A Logger, a const Logger & or the result of get_logger() passes, while a
// plain name string or a Logger pointer stops compilation with this message. decltype does not
// evaluate the expression, so the logger argument is still evaluated only once, in get_name().
#define RCLCPP_LOGGER_CHECK_(logger) \
  static_assert( \
    ::std::is_same< \
      typename std::remove_cv_t<typename std::remove_reference_t<decltype(logger)>>, \
      typename ::rclcpp::Logger>::value, \
    "First argument to logging macros must be an rclcpp::Logger")

// Each level macro wraps its body in do { } while (0) so that it acts as one statement, for
// example after an unbraced if/else, and needs a trailing semicolon. The logger supplies only its
// name; the remaining arguments go unchanged to rcutils as a printf-style format and its values.
#define RCLCPP_DEBUG(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_DEBUG_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_INFO(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_INFO_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_WARN(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_WARN_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_ERROR(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_ERROR_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_FATAL(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_FATAL_NAMED((logger).get_name(), __VA_ARGS__); } while (0)

// ONCE forms: rcutils keeps a flag at each call site, so that site logs at most once, however many
// times it runs and whichever logger is passed.
#define RCLCPP_DEBUG_ONCE(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_DEBUG_ONCE_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_INFO_ONCE(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_INFO_ONCE_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_WARN_ONCE(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_WARN_ONCE_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_ERROR_ONCE(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_ERROR_ONCE_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_FATAL_ONCE(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_FATAL_ONCE_NAMED((logger).get_name(), __VA_ARGS__); } while (0)

// EXPRESSION forms: the message is emitted only when expression is true at that call and the
// severity is enabled for the logger.
#define RCLCPP_DEBUG_EXPRESSION(logger, expression, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_DEBUG_EXPRESSION_NAMED(expression, (logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_INFO_EXPRESSION(logger, expression, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_INFO_EXPRESSION_NAMED(expression, (logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_WARN_EXPRESSION(logger, expression, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_WARN_EXPRESSION_NAMED(expression, (logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_ERROR_EXPRESSION(logger, expression, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_ERROR_EXPRESSION_NAMED(expression, (logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_FATAL_EXPRESSION(logger, expression, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_FATAL_EXPRESSION_NAMED(expression, (logger).get_name(), __VA_ARGS__); } while (0)

// SKIPFIRST forms: the first pass through each call site is silent, and every later pass logs
// normally.
#define RCLCPP_DEBUG_SKIPFIRST(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_DEBUG_SKIPFIRST_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_INFO_SKIPFIRST(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_INFO_SKIPFIRST_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_WARN_SKIPFIRST(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_WARN_SKIPFIRST_NAMED((logger).get_name(), __VA_ARGS__); } while (0)
#define RCLCPP_ERROR_SKIPFIRST(logger, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    RCUTILS_LOG_ERROR_SKIPFIRST_NAMED((logger).get_name(), __VA_ARGS__); } while (0)

// Throttled forms: rcutils asks for a time source; the clock's now() serves.
#define RCLCPP_THROTTLE_TIME_SOURCE_(clock) \
  auto get_time_point = [&c = (clock)](rcutils_time_point_value_t * time_point) -> rcutils_ret_t { \
      *time_point = c.now().nanoseconds(); \
      return RCUTILS_RET_OK; \
    }

// THROTTLE forms: rcutils reads the time through get_time_point, a lambda that holds the clock by
// reference and returns its now() in nanoseconds. Because the lambda is declared inside the do
// block, two throttled calls in one scope do not clash. rcutils takes duration in milliseconds and
// compares it with the last time this call site logged. With duration 1000 and calls every 100 ms
// on that clock, about one call in ten prints. With a simulated clock, the throttle follows
// simulated time.
#define RCLCPP_DEBUG_THROTTLE(logger, clock, duration, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); RCLCPP_THROTTLE_TIME_SOURCE_(clock); \
    RCUTILS_LOG_DEBUG_THROTTLE_NAMED(get_time_point, duration, (logger).get_name(), __VA_ARGS__); \
  } while (0)
#define RCLCPP_INFO_THROTTLE(logger, clock, duration, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); RCLCPP_THROTTLE_TIME_SOURCE_(clock); \
    RCUTILS_LOG_INFO_THROTTLE_NAMED(get_time_point, duration, (logger).get_name(), __VA_ARGS__); \
  } while (0)
#define RCLCPP_WARN_THROTTLE(logger, clock, duration, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); RCLCPP_THROTTLE_TIME_SOURCE_(clock); \
    RCUTILS_LOG_WARN_THROTTLE_NAMED(get_time_point, duration, (logger).get_name(), __VA_ARGS__); \
  } while (0)
#define RCLCPP_ERROR_THROTTLE(logger, clock, duration, ...) \
  do { RCLCPP_LOGGER_CHECK_(logger); RCLCPP_THROTTLE_TIME_SOURCE_(clock); \
    RCUTILS_LOG_ERROR_THROTTLE_NAMED(get_time_point, duration, (logger).get_name(), __VA_ARGS__); \
  } while (0)

// Stream forms: the text is built first and passed through "%s", so a '%'
// inside it is printed as is.
#define RCLCPP_STREAM_(LEVEL, logger, stream_arg) \
  do { RCLCPP_LOGGER_CHECK_(logger); \
    if (rcutils_logging_logger_is_enabled_for((logger).get_name(), LEVEL)) { \
      std::stringstream rclcpp_stream_ss_; \
      rclcpp_stream_ss_ << stream_arg; \
      RCUTILS_LOG_COND_NAMED( \
        LEVEL, RCUTILS_LOG_CONDITION_EMPTY, RCUTILS_LOG_CONDITION_EMPTY, \
        (logger).get_name(), "%s", rclcpp_stream_ss_.str().c_str()); \
    } \
  } while (0)

// STREAM forms: stream_arg is a << chain such as "x=" << x. It is formatted only when rcutils
// reports the logger enabled for the level, so costly operator<< calls are skipped for filtered
// messages.
#define RCLCPP_DEBUG_STREAM(logger, stream_arg) \
  RCLCPP_STREAM_(RCUTILS_LOG_SEVERITY_DEBUG, logger, stream_arg)
#define RCLCPP_INFO_STREAM(logger, stream_arg) \
  RCLCPP_STREAM_(RCUTILS_LOG_SEVERITY_INFO, logger, stream_arg)
#define RCLCPP_WARN_STREAM(logger, stream_arg) \
  RCLCPP_STREAM_(RCUTILS_LOG_SEVERITY_WARN, logger, stream_arg)
#define RCLCPP_ERROR_STREAM(logger, stream_arg) \
  RCLCPP_STREAM_(RCUTILS_LOG_SEVERITY_ERROR, logger, stream_arg)
#define RCLCPP_FATAL_STREAM(logger, stream_arg) \
  RCLCPP_STREAM_(RCUTILS_LOG_SEVERITY_FATAL, logger, stream_arg)

#endif  // RCLCPP__LOGGING_HPP_
