// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CREATE_PUBLISHER_HPP_
#define RCLCPP__CREATE_PUBLISHER_HPP_

#include <memory>
#include <string>
#include <utility>

#include "rclcpp/detail/add_to_group.hpp"
#include "rclcpp/node_interfaces/get_node_base_interface.hpp"
#include "rclcpp/publisher.hpp"
#include "rclcpp/publisher_options.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp
{

/// Create and return a publisher of the given MessageT type.
/**
 * The publisher's QoS events belong to the options' callback group (the
 * node's default group without one), so making a publisher wakes the
 * executor that serves that group, as any new entity of the group does.
 * \throws std::runtime_error if the options' callback group is not one of the node's
 * \throws exceptions::RCLError if the node's context is shut down
 */
template<
  typename MessageT,
  typename AllocatorT = std::allocator<void>,
  typename PublisherT = rclcpp::Publisher<MessageT, AllocatorT>,
  typename NodeT>
std::shared_ptr<PublisherT>
create_publisher(
  NodeT && node,
  const std::string & topic_name,
  const rclcpp::QoS & qos,
  const rclcpp::PublisherOptionsWithAllocator<AllocatorT> & options = (
    rclcpp::PublisherOptionsWithAllocator<AllocatorT>()
  ))
{
  auto node_base = rclcpp::node_interfaces::get_node_base_interface(std::forward<NodeT>(node));
  auto group = rclcpp::detail::resolve_group(*node_base, options.callback_group, "publisher");
  auto publisher = std::make_shared<PublisherT>(node_base.get(), topic_name, qos, options);
  group->notify_executor();
  return publisher;
}

}  // namespace rclcpp

#endif  // RCLCPP__CREATE_PUBLISHER_HPP_
