// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__NODE_IMPL_HPP_
#define RCLCPP__NODE_IMPL_HPP_

#include <memory>
#include <string>

#include "rclcpp/create_publisher.hpp"

#ifndef RCLCPP__NODE_HPP_
#include "node.hpp"
#endif

namespace rclcpp
{

// Kept in a header because it is a member template, and node.hpp includes this file at its end so
// every user of Node sees the body.
template<typename MessageT, typename AllocatorT, typename PublisherT>
std::shared_ptr<PublisherT>
Node::create_publisher(
  const std::string & topic_name,
  const rclcpp::QoS & qos,
  const PublisherOptionsWithAllocator<AllocatorT> & options)
{
  // All three template arguments are passed on explicitly, so a caller's own allocator or
  // PublisherT reaches the free function.
  return rclcpp::create_publisher<MessageT, AllocatorT, PublisherT>(
    node_base_, topic_name, qos, options);
}

}  // namespace rclcpp

#endif  // RCLCPP__NODE_IMPL_HPP_
