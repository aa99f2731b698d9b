// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/add_to_group.hpp"

#include <stdexcept>
#include <string>

namespace rclcpp
{
namespace detail
{

void
add_to_group(
  rclcpp::node_interfaces::NodeBaseInterface & node_base,
  rclcpp::CallbackGroup::SharedPtr group,
  rclcpp::CallbackGroup::EntityKind kind,
  const std::shared_ptr<Executable> & entity,
  const char * what)
{
  if (group) {
    if (!node_base.callback_group_in_node(group)) {
      throw std::runtime_error(
        std::string("Cannot create ") + what + ", callback group not in node.");
    }
  } else {
    group = node_base.get_default_callback_group();
  }
  entity->set_callback_group(group);
  group->add_entity(kind, entity);
}

}  // namespace detail
}  // namespace rclcpp
