// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CREATE_SUBSCRIPTION_HPP_
#define RCLCPP__CREATE_SUBSCRIPTION_HPP_

#include <memory>
#include <string>
#include <utility>

#include "rclcpp/detail/add_to_group.hpp"
#include "rclcpp/detail/require_valid_context.hpp"
#include "rclcpp/node_interfaces/get_node_base_interface.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/subscription.hpp"
#include "rclcpp/subscription_options.hpp"

namespace rclcpp
{

/// Create and return a subscription of the given MessageT type.
/**
 * \throws std::runtime_error if the options' callback group is not one of the node's
 * \throws exceptions::RCLError if the node's context is shut down
 */
template<
  typename MessageT,
  typename CallbackT,
  typename AllocatorT = std::allocator<void>,
  typename SubscriptionT = rclcpp::Subscription<MessageT, AllocatorT>,
  typename NodeT>
typename std::shared_ptr<SubscriptionT>
create_subscription(
  NodeT && node,
  const std::string & topic_name,
  const rclcpp::QoS & qos,
  CallbackT && callback,
  const rclcpp::SubscriptionOptionsWithAllocator<AllocatorT> & options = (
    rclcpp::SubscriptionOptionsWithAllocator<AllocatorT>()
  ))
{
  auto node_base = rclcpp::node_interfaces::get_node_base_interface(std::forward<NodeT>(node));
  rclcpp::detail::require_valid_node_context(node_base->get_context(), "subscription");
  rclcpp::AnySubscriptionCallback<MessageT, AllocatorT> any_subscription_callback;
  any_subscription_callback.set(std::forward<CallbackT>(callback));
  auto subscription = std::make_shared<SubscriptionT>(
    node_base->resolve_topic_or_service_name(topic_name, false),
    qos, any_subscription_callback, options);
  rclcpp::detail::add_to_group(
    *node_base, options.callback_group, rclcpp::CallbackGroup::EntityKind::Subscription,
    subscription, "subscription");
  subscription->connect();
  return subscription;
}

}  // namespace rclcpp

#endif  // RCLCPP__CREATE_SUBSCRIPTION_HPP_
