// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/executor.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rclcpp
{

namespace
{

constexpr CallbackGroup::EntityKind kKindsInOrder[] = {
  CallbackGroup::EntityKind::Timer,
  CallbackGroup::EntityKind::Subscription,
  CallbackGroup::EntityKind::Service,
  CallbackGroup::EntityKind::Client,
};

void
disassociate(const rclcpp::CallbackGroup::SharedPtr & group)
{
  group->set_wake_signal(nullptr);
  group->get_associated_with_executor_atomic().store(false);
}

}  // namespace

Executor::Executor(const rclcpp::ExecutorOptions & options)
: spinning(false),
  context_(options.context),
  wake_(std::make_shared<detail::WakeSignal>())
{
  // A shutdown of the context wakes every thread spinning this executor.
  std::weak_ptr<detail::WakeSignal> weak_wake = wake_;
  shutdown_callback_handle_ = context_->add_on_shutdown_callback(
    [weak_wake]() {
      if (auto wake = weak_wake.lock()) {
        wake->notify_all();
      }
    });
}

Executor::~Executor()
{
  Keep keep;
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    for (const auto & record : groups_) {
      if (auto group = record.group.lock()) {
        disassociate(group);
        keep.push_back(group);
      }
    }
    groups_.clear();
    for (const auto & record : nodes_) {
      if (auto node = record.node.lock()) {
        node->get_associated_with_executor_atomic().store(false);
        keep.push_back(node);
      }
    }
    nodes_.clear();
  }
  context_->remove_on_shutdown_callback(shutdown_callback_handle_);
}

void
Executor::add_callback_group(
  rclcpp::CallbackGroup::SharedPtr group_ptr,
  rclcpp::node_interfaces::NodeBaseInterface::SharedPtr /*node_ptr*/,
  bool notify)
{
  if (group_ptr->get_associated_with_executor_atomic().exchange(true)) {
    throw std::runtime_error("Callback group has already been added to an executor.");
  }
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    groups_.push_back(GroupRecord{group_ptr, false, false});
  }
  if (notify) {
    wake_->notify_all();
  }
}

std::vector<rclcpp::CallbackGroup::WeakPtr>
Executor::get_all_callback_groups()
{
  // The groups taken up so far: a new group of a node joins at a wake.
  std::vector<rclcpp::CallbackGroup::WeakPtr> groups;
  std::lock_guard<std::mutex> lock(wake_->mutex);
  for (const auto & record : groups_) {
    groups.push_back(record.group);
  }
  return groups;
}

void
Executor::remove_callback_group(rclcpp::CallbackGroup::SharedPtr group_ptr, bool notify)
{
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    auto it = std::find_if(
      groups_.begin(), groups_.end(),
      [&group_ptr](const GroupRecord & record) {return record.group.lock() == group_ptr;});
    if (it == groups_.end()) {
      throw std::runtime_error("Callback group needs to be associated with executor.");
    }
    groups_.erase(it);
    disassociate(group_ptr);
  }
  if (notify) {
    wake_->notify_all();
  }
}

void
Executor::add_node(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify)
{
  // If the node already has an executor
  std::atomic_bool & has_executor = node_ptr->get_associated_with_executor_atomic();
  if (has_executor.exchange(true)) {
    throw std::runtime_error(
            std::string("Node '") + node_ptr->get_fully_qualified_name() +
            "' has already been added to an executor.");
  }
  Keep keep;
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    nodes_.push_back(NodeRecord{node_ptr, std::numeric_limits<uint64_t>::max()});
    collect_node_groups(keep);
  }
  if (notify) {
    wake_->notify_all();
  }
}

void
Executor::add_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify)
{
  this->add_node(node_ptr->get_node_base_interface(), notify);
}

void
Executor::remove_node(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify)
{
  Keep keep;
  {
    std::lock_guard<std::mutex> lock(wake_->mutex);
    auto it = std::find_if(
      nodes_.begin(), nodes_.end(),
      [&node_ptr](const NodeRecord & record) {return record.node.lock() == node_ptr;});
    if (it == nodes_.end()) {
      throw std::runtime_error("Node needs to be associated with this executor.");
    }
    nodes_.erase(it);
    for (auto group_it = groups_.begin(); group_it != groups_.end(); ) {
      auto group = group_it->group.lock();
      if (group && group_it->from_node && node_ptr->callback_group_in_node(group)) {
        disassociate(group);
        keep.push_back(group);
        group_it = groups_.erase(group_it);
      } else {
        ++group_it;
      }
    }
    node_ptr->get_associated_with_executor_atomic().store(false);
  }
  if (notify) {
    wake_->notify_all();
  }
}

void
Executor::remove_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify)
{
  this->remove_node(node_ptr->get_node_base_interface(), notify);
}

void
Executor::spin_node_once_nanoseconds(
  rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node,
  std::chrono::nanoseconds timeout)
{
  this->add_node(node, false);
  // non-blocking = true
  spin_once(timeout);
  this->remove_node(node, false);
}

void
Executor::spin_node_some(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node)
{
  this->add_node(node, false);
  spin_some();
  this->remove_node(node, false);
}

void
Executor::spin_node_some(std::shared_ptr<rclcpp::Node> node)
{
  this->spin_node_some(node->get_node_base_interface());
}

void
Executor::spin_some(std::chrono::nanoseconds max_duration)
{
  return this->spin_some_impl(max_duration, false);
}

void
Executor::spin_all(std::chrono::nanoseconds max_duration)
{
  if (max_duration < std::chrono::nanoseconds::zero()) {
    throw std::invalid_argument("max_duration must be greater than or equal to 0");
  }
  return this->spin_some_impl(max_duration, true);
}

void
Executor::spin_some_impl(std::chrono::nanoseconds max_duration, bool exhaustive)
{
  auto start = std::chrono::steady_clock::now();
  auto max_duration_not_elapsed = [max_duration, start]() {
      if (std::chrono::nanoseconds(0) == max_duration) {
        // told to spin forever if need be
        return true;
      } else if (std::chrono::steady_clock::now() - start < max_duration) {
        // told to spin only for some maximum amount of time
        return true;
      }
      // spun too long
      return false;
    };

  if (spinning.exchange(true)) {
    throw std::runtime_error("spin_some() called while already spinning");
  }
  SpinningGuard guard(spinning);
  look_for_new_groups();
  // Without `exhaustive`, each entity runs at most once: the work that was
  // there when spinning started, not work that its own callbacks produce.
  std::set<const detail::Executable *> done;
  while (rclcpp::ok(context_) && spinning.load() && max_duration_not_elapsed()) {
    AnyExecutable any_exec;
    bool found = false;
    Keep keep;
    {
      std::lock_guard<std::mutex> lock(wake_->mutex);
      TimePoint next_deadline = TimePoint::max();
      found = take_ready(
        any_exec, std::chrono::steady_clock::now(), next_deadline, keep,
        exhaustive ? nullptr : &done);
    }
    if (!found) {
      break;
    }
    done.insert(any_exec.entity.get());
    execute_any_executable(any_exec);
  }
}

void
Executor::spin_once_impl(std::chrono::nanoseconds timeout)
{
  look_for_new_groups();
  AnyExecutable any_exec;
  if (get_next_executable(any_exec, timeout)) {
    execute_any_executable(any_exec);
  }
}

void
Executor::spin_once(std::chrono::nanoseconds timeout)
{
  if (spinning.exchange(true)) {
    throw std::runtime_error("spin_once() called while already spinning");
  }
  SpinningGuard guard(spinning);
  spin_once_impl(timeout);
}

void
Executor::cancel()
{
  spinning.store(false);
  wake_->notify_all();
}

bool
Executor::is_spinning()
{
  return spinning;
}

void
Executor::look_for_new_groups()
{
  look_for_groups_.store(true);
}

void
Executor::collect_node_groups(Keep & keep)
{
  for (auto it = nodes_.begin(); it != nodes_.end(); ) {
    auto node = it->node.lock();
    if (!node) {
      it = nodes_.erase(it);
      continue;
    }
    const uint64_t generation = node->get_callback_groups_generation();
    if (generation != it->groups_seen) {
      it->groups_seen = generation;
      node->for_each_callback_group(
        [this](rclcpp::CallbackGroup::SharedPtr group) {
          if (group->automatically_add_to_executor_with_node() &&
          !group->get_associated_with_executor_atomic().exchange(true))
          {
            groups_.push_back(GroupRecord{group, true, false});
          }
        });
    }
    keep.push_back(std::move(node));
    ++it;
  }
}

bool
Executor::take_ready(
  AnyExecutable & any_executable, TimePoint now, TimePoint & next_deadline, Keep & keep,
  const std::set<const detail::Executable *> * skip, bool * more_work)
{
  if (look_for_groups_.exchange(false)) {
    collect_node_groups(keep);
  }

  // Reused between scans of this thread: a scan should not allocate.
  thread_local std::vector<rclcpp::CallbackGroup::SharedPtr> groups;
  thread_local std::vector<std::shared_ptr<detail::Executable>> entities;
  groups.clear();
  for (auto it = groups_.begin(); it != groups_.end(); ) {
    if (auto group = it->group.lock()) {
      // Work that came before the group was armed is found by this scan.
      if (!it->armed) {
        group->set_wake_signal(wake_);
        it->armed = true;
      }
      groups.push_back(std::move(group));
      ++it;
    } else {
      it = groups_.erase(it);
    }
  }

  bool found = false;
  for (auto kind : kKindsInOrder) {
    for (const auto & group : groups) {
      const bool exclusive = group->type() == CallbackGroupType::MutuallyExclusive;
      if (exclusive && !group->can_be_taken_from().load()) {
        continue;
      }
      entities.clear();
      group->collect_entities(kind, entities);
      for (const auto & entity : entities) {
        if (skip != nullptr && skip->count(entity.get()) != 0) {
          continue;
        }
        if (found) {
          // Only asked whether another thread would find work too.
          if (entity->has_ready_work(now)) {
            *more_work = true;
            break;
          }
          TimePoint deadline;
          if (kind == CallbackGroup::EntityKind::Timer && entity->next_deadline(deadline)) {
            next_deadline = std::min(next_deadline, deadline);
          }
          continue;
        }
        if (auto work = entity->take_ready_work(now)) {
          if (exclusive) {
            group->can_be_taken_from().store(false);
          }
          any_executable.entity = entity;
          any_executable.work = std::move(work);
          any_executable.callback_group = group;
          found = true;
          if (more_work == nullptr) {
            break;
          }
          if (!exclusive && entity->has_ready_work(now)) {
            *more_work = true;
            break;
          }
          // The rest of an exclusive group must wait for this callback.
          if (exclusive) {
            break;
          }
          continue;
        }
        TimePoint deadline;
        if (kind == CallbackGroup::EntityKind::Timer && entity->next_deadline(deadline)) {
          next_deadline = std::min(next_deadline, deadline);
        }
      }
      // The entities' last references may go here: release them outside the lock.
      keep.insert(keep.end(), entities.begin(), entities.end());
      if (found && (more_work == nullptr || *more_work)) {
        break;
      }
    }
    if (found && (more_work == nullptr || *more_work)) {
      break;
    }
  }
  keep.insert(keep.end(), groups.begin(), groups.end());
  groups.clear();
  entities.clear();
  return found;
}

bool
Executor::get_next_executable(AnyExecutable & any_executable, std::chrono::nanoseconds timeout)
{
  const auto start = std::chrono::steady_clock::now();
  const TimePoint timeout_deadline = timeout < std::chrono::nanoseconds::zero() ?
    TimePoint::max() : start + timeout;
  // Reused between calls of this thread; emptied before returning.
  thread_local Keep keep;
  bool found = false;
  bool more_work = false;
  {
    std::unique_lock<std::mutex> lock(wake_->mutex);
    while (spinning.load() && rclcpp::ok(context_)) {
      const uint64_t generation = wake_->generation;
      const TimePoint now = std::chrono::steady_clock::now();
      TimePoint timer_deadline = TimePoint::max();
      if (take_ready(any_executable, now, timer_deadline, keep, nullptr, &more_work)) {
        found = true;
        // If this thread was the one waiting for the next timer, another
        // thread has to take that over while this one runs the callback.
        if (timer_deadline != TimePoint::max() && timed_waits_.empty()) {
          more_work = true;
        }
        if (more_work) {
          // Another thread can take the rest: pass the wake-up on.
          ++wake_->generation;
        }
        break;
      }
      if (now >= timeout_deadline) {
        break;
      }
      // One thread waiting for the earliest timer is enough; the others wait
      // for signals, so an idle executor wakes once per timer period.
      const bool wait_for_timer = timer_deadline != TimePoint::max() &&
        (timed_waits_.empty() || timer_deadline < *timed_waits_.begin());
      const TimePoint wake_at =
        std::min(timeout_deadline, wait_for_timer ? timer_deadline : TimePoint::max());
      auto signalled = [this, generation]() {
          return wake_->generation != generation || !spinning.load();
        };
      // Hold no entity while asleep: an entity that its owner drops must go
      // now, not when this thread next wakes. A signal that arrives meanwhile
      // still counts, through the generation read before the scan.
      if (!keep.empty()) {
        lock.unlock();
        keep.clear();
        lock.lock();
      }
      if (wake_at == TimePoint::max()) {
        wake_->condition.wait(lock, signalled);
      } else if (wait_for_timer) {
        auto entry = timed_waits_.insert(timer_deadline);
        wake_->condition.wait_until(lock, wake_at, signalled);
        timed_waits_.erase(entry);
      } else {
        wake_->condition.wait_until(lock, wake_at, signalled);
      }
      look_for_new_groups();
    }
  }
  keep.clear();
  if (more_work) {
    wake_->condition.notify_one();
  }
  return found;
}

void
Executor::execute_any_executable(AnyExecutable & any_exec)
{
  if (!any_exec.entity) {
    return;
  }
  // The group is free again when the callback ends, also by an exception;
  // the callback may have made groups, which the next scan looks for.
  struct GroupRelease
  {
    Executor & executor;
    rclcpp::CallbackGroup::SharedPtr group;
    ~GroupRelease()
    {
      if (group && group->type() == CallbackGroupType::MutuallyExclusive) {
        group->can_be_taken_from().store(true);
      }
      executor.look_for_new_groups();
    }
  } release{*this, any_exec.callback_group};
  any_exec.entity->execute(std::move(any_exec.work));
}

}  // namespace rclcpp
