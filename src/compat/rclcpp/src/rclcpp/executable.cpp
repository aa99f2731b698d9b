// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/executable.hpp"

#include "rclcpp/callback_group.hpp"

namespace rclcpp
{
namespace detail
{

Executable::~Executable() = default;

bool
Executable::next_deadline(TimePoint & /*deadline*/) const
{
  return false;
}

void
Executable::set_callback_group(const std::shared_ptr<CallbackGroup> & group)
{
  std::lock_guard<std::mutex> lock(group_mutex_);
  group_ = group;
}

void
Executable::notify_executor() const
{
  std::shared_ptr<CallbackGroup> group;
  {
    std::lock_guard<std::mutex> lock(group_mutex_);
    group = group_.lock();
  }
  if (group) {
    group->notify_executor();
  }
}

}  // namespace detail
}  // namespace rclcpp
