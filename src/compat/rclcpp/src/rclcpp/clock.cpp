// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/clock.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace rclcpp
{

Clock::Clock(rcl_clock_type_t clock_type)
: clock_type_(clock_type)
{
  if (clock_type == RCL_CLOCK_UNINITIALIZED) {
    throw std::invalid_argument("clock type must be initialized");
  }
}

Clock::~Clock() = default;

Time
Clock::now() const
{
  // Only RCL_STEADY_TIME reads the steady clock; every other type, ROS time included, reads the
  // system clock, since no simulated time source exists here.
  if (clock_type_ == RCL_STEADY_TIME) {
    auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
    return Time(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count(), clock_type_);
  }
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return Time(
    std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count(), clock_type_);
}

// Throws if the context is null or invalid, or if the target's clock type differs. Returns true
// once now() reaches until, and false if the context shuts down first.
bool
Clock::sleep_until(Time until, Context::SharedPtr context)
{
  if (!context || !context->is_valid()) {
    throw std::runtime_error("context cannot be slept with because it's invalid");
  }
  if (until.get_clock_type() != clock_type_) {
    throw std::runtime_error("until's clock type does not match this clock's type");
  }
  // Sleep in slices through the context, so that a shutdown ends the sleep.
  while (context->is_valid()) {
    auto remaining = until - now();
    if (remaining.nanoseconds() <= 0) {
      return true;
    }
    // context->sleep_for can return early when the context is interrupted, so the loop recomputes
    // the remaining time from now() each pass instead of trusting one sleep.
    context->sleep_for(std::chrono::nanoseconds(remaining.nanoseconds()));
  }
  return false;
}

bool
Clock::sleep_for(Duration rel_time, Context::SharedPtr context)
{
  // The target is fixed once, so each slice in sleep_until shortens toward it instead of
  // restarting rel_time.
  return sleep_until(now() + rel_time, context);
}

bool
Clock::ros_time_is_active()
{
  // No simulated time source exists in this process.
  return false;
}

rcl_clock_type_t
Clock::get_clock_type() const noexcept
{
  return clock_type_;
}

}  // namespace rclcpp
