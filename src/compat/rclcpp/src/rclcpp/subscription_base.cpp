// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/subscription_base.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/detail/middleware_lifetime.hpp"

namespace rclcpp
{

// The graph entry is looked up now, but the subscription receives nothing until connect() adds it
// to the entry.
SubscriptionBase::SubscriptionBase(
  const std::string & topic_name,
  std::type_index message_type,
  const rclcpp::QoS & qos)
: topic_name_(topic_name),
  message_type_(message_type),
  qos_(qos),
  topic_(detail::Graph::get().topic(topic_name))
{}

SubscriptionBase::~SubscriptionBase()
{
  detail::abort_if_middleware_gone("subscription on topic", topic_name_.c_str());
  std::lock_guard<std::mutex> lock(topic_->mutex);
  auto & subscriptions = topic_->subscriptions;
  // Removes every expired entry, which includes this object's own and any other subscriptions
  // already destroyed.
  subscriptions.erase(
    std::remove_if(
      subscriptions.begin(), subscriptions.end(),
      [this](const std::weak_ptr<SubscriptionBase> & weak) {
        // This object's own weak pointers have expired by now.
        return weak.expired();
      }),
    subscriptions.end());
}

const char *
SubscriptionBase::get_topic_name() const
{
  return topic_name_.c_str();
}

rclcpp::QoS
SubscriptionBase::get_actual_qos() const
{
  return qos_;
}

size_t
SubscriptionBase::get_publisher_count() const
{
  std::lock_guard<std::mutex> lock(topic_->mutex);
  // Reflects the publishers constructed and not yet destroyed on this topic, whatever their
  // message type.
  return topic_->publisher_count;
}

std::type_index
SubscriptionBase::get_message_type() const
{
  return message_type_;
}

void
SubscriptionBase::connect()
{
  std::lock_guard<std::mutex> lock(topic_->mutex);
  // Requires shared ownership; calling connect() twice adds two entries, so each message would be
  // delivered twice.
  topic_->subscriptions.push_back(shared_from_this());
}

void
SubscriptionBase::deliver(const std::shared_ptr<const void> & message)
{
  const auto & profile = qos_.get_rmw_qos_profile();
  // Keep-last: the oldest message makes room. A depth of 0 counts as 1.
  const size_t limit = profile.history == RMW_QOS_POLICY_HISTORY_KEEP_ALL ?
    0 : std::max<size_t>(profile.depth, 1);
  queue_.push(message, limit);
  notify_executor();
}

std::shared_ptr<void>
SubscriptionBase::take_ready_work(TimePoint /*now*/)
{
  auto message = queue_.pop();
  if (!message) {
    return nullptr;
  }
  // The const is cast away only to fit the void work type handed to execute().
  return std::const_pointer_cast<void>(*message);
}

bool
SubscriptionBase::has_ready_work(TimePoint /*now*/) const
{
  return !queue_.empty();
}

void
SubscriptionBase::execute(std::shared_ptr<void> work)
{
  // The work is passed unchanged to handle_message.
  handle_message(work);
}

}  // namespace rclcpp
