// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp_lifecycle/state.hpp"

#include <stdexcept>
#include <string>

#include "lifecycle_msgs/msg/state.hpp"

namespace rclcpp_lifecycle
{

// The default is the unknown state. The allocator is unused.
State::State(rcl_allocator_t /*allocator*/)
: id_(lifecycle_msgs::msg::State::PRIMARY_STATE_UNKNOWN), label_("unknown")
{}

// Any id is accepted; only an empty label is rejected, with std::runtime_error. Every entry of the
// states table has a non-empty label, so building it does not throw.
State::State(uint8_t id, const std::string & label, rcl_allocator_t /*allocator*/)
: id_(id), label_(label)
{
  if (label.empty()) {
    throw std::runtime_error("Lifecycle State cannot have an empty label.");
  }
}

State::State(const State & rhs) = default;

State::~State() = default;

State &
State::operator=(const State & rhs) = default;

uint8_t
State::id() const
{
  return id_;
}

std::string
State::label() const
{
  return label_;
}

}  // namespace rclcpp_lifecycle
