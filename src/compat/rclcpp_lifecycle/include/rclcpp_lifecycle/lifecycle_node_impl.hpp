// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP_LIFECYCLE__LIFECYCLE_NODE_IMPL_HPP_
#define RCLCPP_LIFECYCLE__LIFECYCLE_NODE_IMPL_HPP_

#include <memory>
#include <string>

#include "rclcpp/create_publisher.hpp"
#include "rclcpp_lifecycle/lifecycle_node.hpp"
#include "rclcpp_lifecycle/lifecycle_publisher.hpp"

namespace rclcpp_lifecycle
{

// Builds the publisher through the generic rclcpp factory with LifecyclePublisher as the concrete
// type, then enrolls it so the node's on_activate and on_deactivate switch it. The node keeps only
// a weak reference, so the returned pointer decides how long the publisher lives.
template<typename MessageT, typename AllocatorT>
std::shared_ptr<rclcpp_lifecycle::LifecyclePublisher<MessageT, AllocatorT>>
LifecycleNode::create_publisher(
  const std::string & topic_name,
  const rclcpp::QoS & qos,
  const rclcpp::PublisherOptionsWithAllocator<AllocatorT> & options)
{
  using PublisherT = rclcpp_lifecycle::LifecyclePublisher<MessageT, AllocatorT>;
  auto pub = rclcpp::create_publisher<MessageT, AllocatorT, PublisherT>(
    node_base_, topic_name, qos, options);
  // Enrolling does not activate it: a publisher created while the node is already active starts
  // deactivated and drops messages until the next on_activate.
  this->add_managed_entity(pub);
  return pub;
}

}  // namespace rclcpp_lifecycle

#endif  // RCLCPP_LIFECYCLE__LIFECYCLE_NODE_IMPL_HPP_
