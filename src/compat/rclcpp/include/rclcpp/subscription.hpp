// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__SUBSCRIPTION_HPP_
#define RCLCPP__SUBSCRIPTION_HPP_

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "rclcpp/any_subscription_callback.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/subscription_base.hpp"
#include "rclcpp/subscription_options.hpp"

namespace rclcpp
{

/// Subscription implementation, templated on the type of message this subscription receives.
template<typename MessageT, typename AllocatorT = std::allocator<void>>
class Subscription : public SubscriptionBase
{
public:
  using MessageSharedPtr = std::shared_ptr<const MessageT>;
  using MessageUniquePtr = std::unique_ptr<MessageT>;

  RCLCPP_SMART_PTR_DEFINITIONS(Subscription)

  /// Use rclcpp::create_subscription() or Node::create_subscription() instead.
  Subscription(
    const std::string & topic_name,
    const rclcpp::QoS & qos,
    AnySubscriptionCallback<MessageT, AllocatorT> callback,
    const rclcpp::SubscriptionOptionsWithAllocator<AllocatorT> & options)
  : SubscriptionBase(topic_name, std::type_index(typeid(MessageT)), qos),
    any_callback_(std::move(callback)),
    options_(options)
  {}

protected:
  // The message arrives as shared_ptr<const void>. static_pointer_cast does no runtime check, so
  // this is correct only for a pointer that was made from a MessageT. The cast shares ownership,
  // so the callback sees the very object that was queued.
  void handle_message(const std::shared_ptr<const void> & message) override
  {
    any_callback_.dispatch(std::static_pointer_cast<const MessageT>(message));
  }

private:
  RCLCPP_DISABLE_COPY(Subscription)

  AnySubscriptionCallback<MessageT, AllocatorT> any_callback_;
  // This is a const copy taken at construction, so changing the caller's options afterwards does
  // not affect this subscription.
  const rclcpp::SubscriptionOptionsWithAllocator<AllocatorT> options_;
};

}  // namespace rclcpp

#endif  // RCLCPP__SUBSCRIPTION_HPP_
