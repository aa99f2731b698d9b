// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/executors.hpp"

namespace rclcpp
{

// Free helpers that spin one node on a temporary SingleThreadedExecutor made for the call. The
// node is removed again afterwards, which clears its associated-with-executor flag so it can be
// added to another executor.
void
spin_some(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr)
{
  rclcpp::executors::SingleThreadedExecutor exec;
  exec.spin_node_some(node_ptr);
}

void
spin_some(rclcpp::Node::SharedPtr node_ptr)
{
  rclcpp::spin_some(node_ptr->get_node_base_interface());
}

void
spin(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr)
{
  rclcpp::executors::SingleThreadedExecutor exec;
  exec.add_node(node_ptr);
  exec.spin();
  // Runs only if spin() returns normally; an exception thrown from spin skips this removal.
  exec.remove_node(node_ptr);
}

void
spin(rclcpp::Node::SharedPtr node_ptr)
{
  rclcpp::spin(node_ptr->get_node_base_interface());
}

}  // namespace rclcpp
