// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/callback_group.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace rclcpp
{

CallbackGroup::CallbackGroup(
  CallbackGroupType group_type,
  bool automatically_add_to_executor_with_node)
: type_(group_type),
  automatically_add_to_executor_with_node_(automatically_add_to_executor_with_node)
{}

CallbackGroup::~CallbackGroup() = default;

std::atomic_bool &
CallbackGroup::can_be_taken_from()
{
  return can_be_taken_from_;
}

const CallbackGroupType &
CallbackGroup::type() const
{
  return type_;
}

std::atomic_bool &
CallbackGroup::get_associated_with_executor_atomic()
{
  return associated_with_executor_;
}

bool
CallbackGroup::automatically_add_to_executor_with_node() const
{
  return automatically_add_to_executor_with_node_;
}

// Counts only entities still alive, across every kind, without pruning expired entries;
// collect_entities does the pruning.
size_t
CallbackGroup::size() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const auto & entities : entities_) {
    for (const auto & weak : entities) {
      if (!weak.expired()) {
        ++count;
      }
    }
  }
  return count;
}

// The group stores the entity as a weak pointer, so it never keeps an entity alive.
void
CallbackGroup::add_entity(EntityKind kind, const std::shared_ptr<detail::Executable> & entity)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entities_[static_cast<size_t>(kind)].push_back(entity);
  }
  // The executor is notified after the lock is released, because notify_executor takes the same
  // non-recursive mutex and would deadlock inside it.
  notify_executor();
}

// Appends live entities of one kind to keep. Although const, it erases expired weak pointers from
// the list, but only when the scan found at least one, so the common case does no erase pass.
void
CallbackGroup::collect_entities(
  EntityKind kind,
  std::vector<std::shared_ptr<detail::Executable>> & keep) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto & entities = entities_[static_cast<size_t>(kind)];
  bool expired = false;
  for (const auto & weak : entities) {
    if (auto entity = weak.lock()) {
      keep.push_back(std::move(entity));
    } else {
      expired = true;
    }
  }
  if (expired) {
    entities.erase(
      std::remove_if(
        entities.begin(), entities.end(),
        [](const std::weak_ptr<detail::Executable> & weak) {return weak.expired();}),
      entities.end());
  }
}

void
CallbackGroup::set_wake_signal(std::shared_ptr<detail::WakeSignal> wake)
{
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

// The wake signal is copied under the lock and notified outside it, so the executor's wake-up runs
// without the group mutex held; with no signal set, nothing happens.
void
CallbackGroup::notify_executor() const
{
  std::shared_ptr<detail::WakeSignal> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = wake_;
  }
  if (wake) {
    wake->notify();
  }
}

}  // namespace rclcpp
