// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__LOGGING_SETUP_HPP_
#define RCLCPP__LOGGING_SETUP_HPP_

#include "rclcpp/detail/ros_arguments.hpp"

namespace rclcpp
{
namespace detail
{

/// Prepares rcutils logging for a context: initialises it, serialises the
/// console output of concurrent threads, and applies the `--log-level` arguments.
void
configure_logging(const RosArguments & arguments);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__LOGGING_SETUP_HPP_
