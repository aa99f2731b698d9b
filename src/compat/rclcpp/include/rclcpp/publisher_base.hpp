// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__PUBLISHER_BASE_HPP_
#define RCLCPP__PUBLISHER_BASE_HPP_

#include <memory>
#include <string>
#include <typeindex>

#include "rclcpp/context.hpp"
#include "rclcpp/detail/graph.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

/// The type-independent part of a publisher: delivery into matching subscriptions.
class PublisherBase : public std::enable_shared_from_this<PublisherBase>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(PublisherBase)

  RCLCPP_PUBLIC
  /// \throws exceptions::InvalidTopicNameError for an empty topic name
  /// \throws exceptions::RCLError if the node's context is shut down
  PublisherBase(
    rclcpp::node_interfaces::NodeBaseInterface * node_base,
    const std::string & topic,
    std::type_index message_type,
    const rclcpp::QoS & qos);

  RCLCPP_PUBLIC
  virtual ~PublisherBase();

  /// Get the fully qualified topic name of this publisher.
  RCLCPP_PUBLIC
  const char *
  get_topic_name() const;

  /// Get the queue size for this publisher.
  RCLCPP_PUBLIC
  size_t
  get_queue_size() const;

  /// Get subscription count
  RCLCPP_PUBLIC
  size_t
  get_subscription_count() const;

  /// Get intraprocess subscription count; every subscription is in this process.
  RCLCPP_PUBLIC
  size_t
  get_intra_process_subscription_count() const;

  /// Get the actual QoS settings.
  RCLCPP_PUBLIC
  rclcpp::QoS
  get_actual_qos() const;

protected:
  /// Hands one message to every matching subscription; a no-op once the context is shut down.
  RCLCPP_PUBLIC
  void
  deliver(const std::shared_ptr<const void> & message) const;

private:
  RCLCPP_DISABLE_COPY(PublisherBase)

  rclcpp::Context::WeakPtr context_;
  const std::string topic_;
  const std::type_index message_type_;
  const rclcpp::QoS qos_;
  std::shared_ptr<detail::TopicEntry> entry_;
};

}  // namespace rclcpp

#endif  // RCLCPP__PUBLISHER_BASE_HPP_
