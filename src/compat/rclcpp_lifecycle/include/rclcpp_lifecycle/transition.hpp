// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP_LIFECYCLE__TRANSITION_HPP_
#define RCLCPP_LIFECYCLE__TRANSITION_HPP_

#include <cstdint>
#include <string>

#include "rcl/allocator.h"
#include "rclcpp_lifecycle/state.hpp"
#include "rclcpp_lifecycle/visibility_control.h"

namespace rclcpp_lifecycle
{

/// A lifecycle transition: its id (lifecycle_msgs/msg/Transition), label, start and goal.
class Transition
{
public:
  RCLCPP_LIFECYCLE_PUBLIC
  Transition() = delete;

  /// Transition constructor
  RCLCPP_LIFECYCLE_PUBLIC
  explicit Transition(
    uint8_t id,
    const std::string & label = "",
    rcl_allocator_t allocator = rcl_get_default_allocator());

  /// Transition constructor
  RCLCPP_LIFECYCLE_PUBLIC
  Transition(
    uint8_t id, const std::string & label,
    State && start, State && goal,
    rcl_allocator_t allocator = rcl_get_default_allocator());

  RCLCPP_LIFECYCLE_PUBLIC
  Transition(const Transition & rhs);

  RCLCPP_LIFECYCLE_PUBLIC
  virtual ~Transition();

  RCLCPP_LIFECYCLE_PUBLIC
  Transition &
  operator=(const Transition & rhs);

  /// Return the id.
  RCLCPP_LIFECYCLE_PUBLIC
  uint8_t
  id() const;

  /// Return the label.
  RCLCPP_LIFECYCLE_PUBLIC
  std::string
  label() const;

  /// Return the start state of the transition.
  RCLCPP_LIFECYCLE_PUBLIC
  State
  start_state() const;

  /// Return the goal state of the transition.
  RCLCPP_LIFECYCLE_PUBLIC
  State
  goal_state() const;

protected:
  uint8_t id_;
  std::string label_;
  State start_;
  State goal_;
};

}  // namespace rclcpp_lifecycle

#endif  // RCLCPP_LIFECYCLE__TRANSITION_HPP_
