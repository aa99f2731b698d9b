// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__LOGGER_HPP_
#define RCLCPP__LOGGER_HPP_

#include <memory>
#include <string>

#include "rcutils/logging.h"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

class Logger;

/// Logger with the given name; loggers are cheap handles onto rcutils' named loggers.
RCLCPP_PUBLIC
Logger get_logger(const std::string & name);

/// A named logger. Levels and output belong to rcutils, so two Logger
/// objects with one name share one level.
class Logger
{
public:
  enum class Level
  {
    Unset = RCUTILS_LOG_SEVERITY_UNSET,
    Debug = RCUTILS_LOG_SEVERITY_DEBUG,
    Info = RCUTILS_LOG_SEVERITY_INFO,
    Warn = RCUTILS_LOG_SEVERITY_WARN,
    Error = RCUTILS_LOG_SEVERITY_ERROR,
    Fatal = RCUTILS_LOG_SEVERITY_FATAL,
  };

  Logger(const Logger &) = default;
  Logger & operator=(const Logger &) = default;

  /// Name of the logger, or nullptr for the dummy logger that logs nothing.
  RCLCPP_PUBLIC
  const char * get_name() const;

  /// Descendant logger "<name>.<suffix>".
  RCLCPP_PUBLIC
  Logger get_child(const std::string & suffix);

  /// Sets this logger's level in rcutils; throws std::runtime_error on failure.
  RCLCPP_PUBLIC
  void set_level(Level level);

private:
  friend Logger rclcpp::get_logger(const std::string & name);
  friend Logger get_dummy_logger();

  Logger();
  explicit Logger(const std::string & name);

  std::shared_ptr<const std::string> name_;
};

/// A logger that has no name and therefore never logs.
RCLCPP_PUBLIC
Logger get_dummy_logger();

}  // namespace rclcpp

#endif  // RCLCPP__LOGGER_HPP_
