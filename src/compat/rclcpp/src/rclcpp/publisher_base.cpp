// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/publisher_base.hpp"

#include <memory>
#include <string>
#include <vector>

#include "rclcpp/detail/middleware_lifetime.hpp"
#include "rclcpp/detail/require_valid_context.hpp"
#include "rclcpp/subscription_base.hpp"

namespace rclcpp
{

// Resolves the topic name through the node (the false flag marks it as a topic, not a service) and
// looks up the graph entry for the resolved name, so publishers and subscriptions meet on the
// resolved name.
PublisherBase::PublisherBase(
  rclcpp::node_interfaces::NodeBaseInterface * node_base,
  const std::string & topic,
  std::type_index message_type,
  const rclcpp::QoS & qos)
: context_(node_base->get_context()),
  topic_(node_base->resolve_topic_or_service_name(topic, false)),
  message_type_(message_type),
  qos_(qos),
  entry_(detail::Graph::get().topic(topic_))
{
  // The context is checked before publisher_count is raised: if this throws, the destructor never
  // runs, so the count stays balanced.
  detail::require_valid_node_context(context_.lock(), "publisher");
  std::lock_guard<std::mutex> lock(entry_->mutex);
  ++entry_->publisher_count;
}

PublisherBase::~PublisherBase()
{
  detail::abort_if_middleware_gone("publisher on topic", topic_.c_str());
  std::lock_guard<std::mutex> lock(entry_->mutex);
  // Undoes the constructor's increment under the same entry mutex, so get_publisher_count on
  // subscriptions drops by one.
  --entry_->publisher_count;
}

const char *
PublisherBase::get_topic_name() const
{
  return topic_.c_str();
}

size_t
PublisherBase::get_queue_size() const
{
  return qos_.get_rmw_qos_profile().depth;
}

size_t
PublisherBase::get_subscription_count() const
{
  std::lock_guard<std::mutex> lock(entry_->mutex);
  size_t count = 0;
  // Counts only live subscriptions with this publisher's message type; for example, entries for
  // one expired subscription, one of another type and one match give 1.
  for (const auto & weak : entry_->subscriptions) {
    auto subscription = weak.lock();
    if (subscription && subscription->get_message_type() == message_type_) {
      ++count;
    }
  }
  return count;
}

size_t
PublisherBase::get_intra_process_subscription_count() const
{
  // Gives the same number as get_subscription_count, since every subscription reached here is
  // found through the in-process graph entry.
  return get_subscription_count();
}

rclcpp::QoS
PublisherBase::get_actual_qos() const
{
  return qos_;
}

void
PublisherBase::deliver(const std::shared_ptr<const void> & message) const
{
  // context_ is weak; if the context is gone or invalid, the message is dropped before the topic
  // entry is touched.
  auto context = context_.lock();
  if (!context || !context->is_valid()) {
    // As with rclcpp, publishing after shutdown is silently dropped.
    return;
  }
  // Deliver outside the topic lock: each delivery wakes an executor.
  std::vector<std::shared_ptr<SubscriptionBase>> subscriptions;
  {
    // The matching subscriptions are copied as strong references under the lock, so each stays
    // alive for its delivery after the lock is released.
    std::lock_guard<std::mutex> lock(entry_->mutex);
    subscriptions.reserve(entry_->subscriptions.size());
    for (const auto & weak : entry_->subscriptions) {
      auto subscription = weak.lock();
      if (subscription && subscription->get_message_type() == message_type_) {
        subscriptions.push_back(std::move(subscription));
      }
    }
  }
  // Subscriptions receive the same message pointer, in the order they appear in the topic entry.
  for (const auto & subscription : subscriptions) {
    subscription->deliver(message);
  }
}

}  // namespace rclcpp
