// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/add_to_group.hpp"

#include <stdexcept>
#include <string>
#include <utility>

namespace rclcpp
{
namespace detail
{

// A null group falls back to the node's default callback group; a group that belongs to another
// node throws, with `what` naming the entity in the message, for example "Cannot create timer,
// callback group not in node."
rclcpp::CallbackGroup::SharedPtr
resolve_group(
  rclcpp::node_interfaces::NodeBaseInterface & node_base,
  rclcpp::CallbackGroup::SharedPtr group,
  const char * what)
{
  if (!group) {
    return node_base.get_default_callback_group();
  }
  if (!node_base.callback_group_in_node(group)) {
    throw std::runtime_error(
      std::string("Cannot create ") + what + ", callback group not in node.");
  }
  return group;
}

void
add_to_group(
  rclcpp::node_interfaces::NodeBaseInterface & node_base,
  rclcpp::CallbackGroup::SharedPtr group,
  rclcpp::CallbackGroup::EntityKind kind,
  const std::shared_ptr<Executable> & entity,
  const char * what)
{
  // The group is resolved before the entity is touched, so a bad group throws with nothing
  // changed; the entity learns its group before add_entity wakes the executor.
  group = resolve_group(node_base, std::move(group), what);
  entity->set_callback_group(group);
  group->add_entity(kind, entity);
}

}  // namespace detail
}  // namespace rclcpp
