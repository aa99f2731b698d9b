// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__INIT_OPTIONS_HPP_
#define RCLCPP__INIT_OPTIONS_HPP_

#include <cstddef>

#include "rcl/allocator.h"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

/// Encapsulation of options for initializing rclcpp.
class InitOptions
{
public:
  /// If true, the context will be shutdown on SIGINT by the signal handler (if it was installed).
  bool shutdown_on_signal = true;

  /// Constructor
  RCLCPP_PUBLIC
  explicit InitOptions(rcl_allocator_t allocator = rcl_get_default_allocator());

  /// Return `true` if logging should be initialized when `rclcpp::Context::init` is called.
  RCLCPP_PUBLIC
  bool
  auto_initialize_logging() const;

  /// Set flag indicating if logging should be initialized or not.
  RCLCPP_PUBLIC
  InitOptions &
  auto_initialize_logging(bool initialize_logging);

  /// Set the domain id. Kept for API compatibility: nothing leaves the process.
  RCLCPP_PUBLIC
  void
  set_domain_id(size_t domain_id);

  RCLCPP_PUBLIC
  size_t
  get_domain_id() const;

  RCLCPP_PUBLIC
  void
  use_default_domain_id();

  RCLCPP_PUBLIC
  const rcl_allocator_t &
  get_allocator() const;

private:
  rcl_allocator_t allocator_;
  bool initialize_logging_{true};
  size_t domain_id_{0};
};

}  // namespace rclcpp

#endif  // RCLCPP__INIT_OPTIONS_HPP_
