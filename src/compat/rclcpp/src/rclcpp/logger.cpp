// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/logger.hpp"

#include <stdexcept>
#include <string>

#include "rcutils/error_handling.h"

namespace rclcpp
{

// Provides named loggers and a nameless dummy logger. The name lives in a shared const string, so
// copies of a Logger share it. Setting a level goes through rcutils and turns its errors into
// exceptions.
Logger
get_logger(const std::string & name)
{
  return Logger(name);
}

Logger
get_dummy_logger()
{
  return Logger();
}

Logger::Logger()
: name_(nullptr)
{}

Logger::Logger(const std::string & name)
: name_(std::make_shared<const std::string>(name))
{}

const char *
Logger::get_name() const
{
  if (!name_) {
    return nullptr;
  }
  return name_->c_str();
}

Logger
Logger::get_child(const std::string & suffix)
{
  if (!name_) {
    return Logger();
  }
  // Child names join with a dot: "a.b" with suffix "c" gives "a.b.c". A dummy logger's child stays
  // nameless.
  return Logger(*name_ + "." + suffix);
}

void
Logger::set_level(Level level)
{
  rcutils_ret_t ret = rcutils_logging_set_logger_level(get_name(), static_cast<int>(level));
  if (ret != RCUTILS_RET_OK) {
    // The error text is copied before rcutils_reset_error clears the stored error.
    std::string message = rcutils_get_error_string().str;
    rcutils_reset_error();
    throw std::runtime_error("Couldn't set logger level: " + message);
  }
}

}  // namespace rclcpp
