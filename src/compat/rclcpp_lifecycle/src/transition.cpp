// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp_lifecycle/transition.hpp"

#include <string>
#include <utility>

namespace rclcpp_lifecycle
{

// Leaves start_ and goal_ to their default construction. The allocator argument is unused.
Transition::Transition(uint8_t id, const std::string & label, rcl_allocator_t /*allocator*/)
: id_(id), label_(label)
{}

// to_transition uses this form, passing fresh copies of the table states as rvalues.
Transition::Transition(
  uint8_t id, const std::string & label,
  State && start, State && goal,
  rcl_allocator_t /*allocator*/)
: id_(id), label_(label), start_(std::move(start)), goal_(std::move(goal))
{}

Transition::Transition(const Transition & rhs) = default;

Transition::~Transition() = default;

Transition &
Transition::operator=(const Transition & rhs) = default;

uint8_t
Transition::id() const
{
  return id_;
}

std::string
Transition::label() const
{
  return label_;
}

// Returns a copy, so changing the result does not touch this Transition.
State
Transition::start_state() const
{
  return start_;
}

State
Transition::goal_state() const
{
  return goal_;
}

}  // namespace rclcpp_lifecycle
