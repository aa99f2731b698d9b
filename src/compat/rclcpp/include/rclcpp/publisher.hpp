// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__PUBLISHER_HPP_
#define RCLCPP__PUBLISHER_HPP_

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "rclcpp/macros.hpp"
#include "rclcpp/publisher_base.hpp"
#include "rclcpp/publisher_options.hpp"
#include "rclcpp/qos.hpp"

namespace rclcpp
{

/// A publisher publishes messages of any type to a topic.
template<typename MessageT, typename AllocatorT = std::allocator<void>>
class Publisher : public PublisherBase
{
public:
  using MessageUniquePtr = std::unique_ptr<MessageT>;
  using MessageSharedPtr = std::shared_ptr<const MessageT>;

  RCLCPP_SMART_PTR_DEFINITIONS(Publisher<MessageT, AllocatorT>)

  /// Use rclcpp::create_publisher() or Node::create_publisher() instead.
  Publisher(
    rclcpp::node_interfaces::NodeBaseInterface * node_base,
    const std::string & topic,
    const rclcpp::QoS & qos,
    const rclcpp::PublisherOptionsWithAllocator<AllocatorT> & options)
  : PublisherBase(node_base, topic, std::type_index(typeid(MessageT)), qos),
    options_(options)
  {}

  ~Publisher() override = default;

  /// Publish a message on the topic; the publisher gives up the message.
  virtual void
  publish(std::unique_ptr<MessageT> msg)
  {
    deliver(std::shared_ptr<const MessageT>(std::move(msg)));
  }

  /// Publish a copy of the message on the topic.
  virtual void
  publish(const MessageT & msg)
  {
    deliver(std::make_shared<const MessageT>(msg));
  }

protected:
  const rclcpp::PublisherOptionsWithAllocator<AllocatorT> options_;
};

}  // namespace rclcpp

#endif  // RCLCPP__PUBLISHER_HPP_
