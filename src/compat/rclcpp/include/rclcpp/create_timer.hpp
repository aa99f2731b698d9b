// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CREATE_TIMER_HPP_
#define RCLCPP__CREATE_TIMER_HPP_

#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "rclcpp/detail/add_to_group.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/timer.hpp"

namespace rclcpp
{
namespace detail
{

/// Perform a safe cast to a timer period in nanoseconds
/**
 * \throws std::invalid_argument if period is negative or too large
 */
template<typename DurationRepT, typename DurationT>
std::chrono::nanoseconds
safe_cast_to_period_in_ns(std::chrono::duration<DurationRepT, DurationT> period)
{
  if (period < std::chrono::duration<DurationRepT, DurationT>::zero()) {
    throw std::invalid_argument{"timer period cannot be negative"};
  }

  // Casting to a double representation might lose precision and allow the check below to
  // succeed but the actual cast to nanoseconds fail. Using 1 DurationT worth of nanoseconds
  // less than max.
  constexpr auto maximum_safe_cast_ns =
    std::chrono::nanoseconds::max() - std::chrono::duration<DurationRepT, DurationT>(1);

  // If period is greater than nanoseconds::max(), the duration_cast to nanoseconds will
  // overflow a signed integer, which is undefined behavior.
  constexpr auto ns_max_as_double =
    std::chrono::duration_cast<std::chrono::duration<double, std::chrono::nanoseconds::period>>(
    maximum_safe_cast_ns);
  if (period > ns_max_as_double) {
    throw std::invalid_argument{
            "timer period must be less than std::numeric_limits<int64_t>::max() nanoseconds"};
  }

  return std::chrono::duration_cast<std::chrono::nanoseconds>(period);
}

}  // namespace detail

/// Convenience method to create a wall timer with node resources.
/**
 * \throws std::invalid_argument if the period is negative or too large
 * \throws std::runtime_error if the callback group is not one of the node's
 * \throws exceptions::RCLError if the node's context is shut down
 */
template<typename DurationRepT, typename DurationT, typename CallbackT>
typename rclcpp::WallTimer<CallbackT>::SharedPtr
create_wall_timer(
  std::chrono::duration<DurationRepT, DurationT> period,
  CallbackT callback,
  rclcpp::CallbackGroup::SharedPtr group,
  node_interfaces::NodeBaseInterface * node_base)
{
  if (node_base == nullptr) {
    throw std::invalid_argument{"input node_base cannot be null"};
  }

  auto timer = rclcpp::WallTimer<CallbackT>::make_shared(
    detail::safe_cast_to_period_in_ns(period),
    std::move(callback),
    node_base->get_context());
  rclcpp::detail::add_to_group(
    *node_base, group, rclcpp::CallbackGroup::EntityKind::Timer, timer, "timer");
  return timer;
}

}  // namespace rclcpp

#endif  // RCLCPP__CREATE_TIMER_HPP_
