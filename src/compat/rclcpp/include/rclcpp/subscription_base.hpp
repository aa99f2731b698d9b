// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__SUBSCRIPTION_BASE_HPP_
#define RCLCPP__SUBSCRIPTION_BASE_HPP_

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "rclcpp/detail/executable.hpp"
#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/work_queue.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

/// The type-independent part of a subscription: its queue and graph entry.
/**
 * Each subscription has its own queue. With keep-last history the queue
 * holds at most `depth` messages and a new message pushes the oldest out,
 * so a callback that cannot keep up sees the newest messages.
 */
class SubscriptionBase
  : public detail::Executable, public std::enable_shared_from_this<SubscriptionBase>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(SubscriptionBase)

  RCLCPP_PUBLIC
  SubscriptionBase(
    const std::string & topic_name,
    std::type_index message_type,
    const rclcpp::QoS & qos);

  RCLCPP_PUBLIC
  ~SubscriptionBase() override;

  /// Get the fully qualified topic name of this subscription.
  RCLCPP_PUBLIC
  const char *
  get_topic_name() const;

  /// Get the actual QoS settings.
  RCLCPP_PUBLIC
  rclcpp::QoS
  get_actual_qos() const;

  /// Get matching publisher count.
  RCLCPP_PUBLIC
  size_t
  get_publisher_count() const;

  /// The message type this subscription takes.
  RCLCPP_PUBLIC
  std::type_index
  get_message_type() const;

  /// Queues a message and wakes the executor; called by publishers.
  RCLCPP_PUBLIC
  void
  deliver(const std::shared_ptr<const void> & message);

  /// Joins the topic in the graph; done once the object is owned by a shared pointer.
  RCLCPP_PUBLIC
  void
  connect();

  RCLCPP_PUBLIC
  std::shared_ptr<void> take_ready_work(TimePoint now) override;

  RCLCPP_PUBLIC
  bool has_ready_work(TimePoint now) const override;

  RCLCPP_PUBLIC
  void execute(std::shared_ptr<void> work) override;

protected:
  /// Runs the user callback with one message of the subscription's type.
  virtual void handle_message(const std::shared_ptr<const void> & message) = 0;

private:
  RCLCPP_DISABLE_COPY(SubscriptionBase)

  const std::string topic_name_;
  const std::type_index message_type_;
  const rclcpp::QoS qos_;
  std::shared_ptr<detail::TopicEntry> topic_;

  detail::WorkQueue<std::shared_ptr<const void>> queue_;
};

}  // namespace rclcpp

#endif  // RCLCPP__SUBSCRIPTION_BASE_HPP_
