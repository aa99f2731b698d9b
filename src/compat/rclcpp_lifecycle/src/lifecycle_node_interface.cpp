// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp_lifecycle/node_interfaces/lifecycle_node_interface.hpp"

namespace rclcpp_lifecycle
{
namespace node_interfaces
{

// Every hook in this file ignores the state it is given and returns SUCCESS. The tests call
// LifecycleNode::on_error "the library's default", and that default gives a node with no on_error
// override a successful error processing.
LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_configure(const State &)
{
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_cleanup(const State &)
{
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_shutdown(const State &)
{
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_activate(const State &)
{
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_deactivate(const State &)
{
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

LifecycleNodeInterface::CallbackReturn
LifecycleNodeInterface::on_error(const State &)
{
  // SUCCESS from on_error makes change_state follow the transition_success edge out of
  // errorprocessing, which the edge table sends to unconfigured. A failing or throwing on_error
  // ends in finalized instead.
  return LifecycleNodeInterface::CallbackReturn::SUCCESS;
}

}  // namespace node_interfaces
}  // namespace rclcpp_lifecycle
