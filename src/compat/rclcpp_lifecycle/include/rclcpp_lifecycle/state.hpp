// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP_LIFECYCLE__STATE_HPP_
#define RCLCPP_LIFECYCLE__STATE_HPP_

#include <cstdint>
#include <string>

#include "rcl/allocator.h"
#include "rclcpp_lifecycle/visibility_control.h"

namespace rclcpp_lifecycle
{

/// A lifecycle state: its id (lifecycle_msgs/msg/State) and label.
class State
{
public:
  /// The "unknown" state (id 0).
  RCLCPP_LIFECYCLE_PUBLIC
  explicit State(rcl_allocator_t allocator = rcl_get_default_allocator());

  /// \throws std::runtime_error if the label is empty
  RCLCPP_LIFECYCLE_PUBLIC
  State(
    uint8_t id,
    const std::string & label,
    rcl_allocator_t allocator = rcl_get_default_allocator());

  RCLCPP_LIFECYCLE_PUBLIC
  State(const State & rhs);

  RCLCPP_LIFECYCLE_PUBLIC
  virtual ~State();

  RCLCPP_LIFECYCLE_PUBLIC
  State &
  operator=(const State & rhs);

  /// Return the id.
  RCLCPP_LIFECYCLE_PUBLIC
  uint8_t
  id() const;

  /// Return the label.
  RCLCPP_LIFECYCLE_PUBLIC
  std::string
  label() const;

protected:
  uint8_t id_;
  std::string label_;
};

}  // namespace rclcpp_lifecycle

#endif  // RCLCPP_LIFECYCLE__STATE_HPP_
