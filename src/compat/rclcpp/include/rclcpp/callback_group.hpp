// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CALLBACK_GROUP_HPP_
#define RCLCPP__CALLBACK_GROUP_HPP_

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "rclcpp/detail/executable.hpp"
#include "rclcpp/detail/wake_signal.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

enum class CallbackGroupType
{
  MutuallyExclusive,
  Reentrant
};

/// A set of callbacks that share one concurrency rule.
/**
 * An executor never runs two callbacks of a mutually exclusive group at
 * once; callbacks of a reentrant group may run on several threads at once.
 * The group holds its entities weakly: dropping an entity removes it.
 */
class CallbackGroup
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(CallbackGroup)

  /// The kinds of entity, in the order an executor looks for work.
  enum class EntityKind
  {
    Timer,
    Subscription,
    Service,
    Client,
  };

  /// Constructor for CallbackGroup.
  /**
   * \param[in] group_type The type of the callback group.
   * \param[in] automatically_add_to_executor_with_node A boolean that
   *   determines whether a callback group is automatically added to an executor
   *   with the node with which it is associated.
   */
  RCLCPP_PUBLIC
  explicit CallbackGroup(
    CallbackGroupType group_type,
    bool automatically_add_to_executor_with_node = true);

  RCLCPP_PUBLIC
  ~CallbackGroup();

  RCLCPP_PUBLIC
  std::atomic_bool &
  can_be_taken_from();

  RCLCPP_PUBLIC
  const CallbackGroupType &
  type() const;

  /// Return a reference to the 'associated with executor' atomic boolean.
  RCLCPP_PUBLIC
  std::atomic_bool &
  get_associated_with_executor_atomic();

  /// Return true if this callback group should be automatically added to an executor by the node.
  RCLCPP_PUBLIC
  bool
  automatically_add_to_executor_with_node() const;

  /// Number of live entities of all kinds in this group.
  RCLCPP_PUBLIC
  size_t
  size() const;

  /// Adds an entity; the executor serving the group is woken to see it.
  RCLCPP_PUBLIC
  void
  add_entity(EntityKind kind, const std::shared_ptr<detail::Executable> & entity);

  /// Calls `func` for each live entity of one kind; expired entries are dropped.
  /**
   * The live entities are handed out as shared pointers appended to `keep`,
   * so the caller decides where the last reference of an entity that its
   * owner drops meanwhile is released.
   */
  RCLCPP_PUBLIC
  void
  collect_entities(
    EntityKind kind,
    std::vector<std::shared_ptr<detail::Executable>> & keep) const;

  /// Connects the group to the executor that serves it (nullptr disconnects).
  RCLCPP_PUBLIC
  void
  set_wake_signal(std::shared_ptr<detail::WakeSignal> wake);

  /// Wakes the executor serving this group, if any.
  RCLCPP_PUBLIC
  void
  notify_executor() const;

private:
  RCLCPP_DISABLE_COPY(CallbackGroup)

  CallbackGroupType type_;
  bool automatically_add_to_executor_with_node_;
  std::atomic_bool can_be_taken_from_{true};
  std::atomic_bool associated_with_executor_{false};

  mutable std::mutex mutex_;
  mutable std::vector<std::weak_ptr<detail::Executable>> entities_[4];
  std::shared_ptr<detail::WakeSignal> wake_;
};

}  // namespace rclcpp

#endif  // RCLCPP__CALLBACK_GROUP_HPP_
