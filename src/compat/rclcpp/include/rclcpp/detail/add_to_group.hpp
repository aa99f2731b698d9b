// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__ADD_TO_GROUP_HPP_
#define RCLCPP__DETAIL__ADD_TO_GROUP_HPP_

#include <memory>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{
namespace detail
{

/// The group a new entity of the node joins: `group`, or the node's default
/// group when `group` is null.
/**
 * \param what the entity's kind as it appears in the error, e.g. "publisher"
 * \throws std::runtime_error if the group does not belong to the node
 */
RCLCPP_PUBLIC
rclcpp::CallbackGroup::SharedPtr
resolve_group(
  rclcpp::node_interfaces::NodeBaseInterface & node_base,
  rclcpp::CallbackGroup::SharedPtr group,
  const char * what);

/// Puts a new entity into `group`, or the node's default group when `group` is null.
/**
 * \param what the entity's kind as it appears in the error, e.g. "subscription"
 * \throws std::runtime_error if the group does not belong to the node
 */
RCLCPP_PUBLIC
void
add_to_group(
  rclcpp::node_interfaces::NodeBaseInterface & node_base,
  rclcpp::CallbackGroup::SharedPtr group,
  rclcpp::CallbackGroup::EntityKind kind,
  const std::shared_ptr<Executable> & entity,
  const char * what);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__ADD_TO_GROUP_HPP_
