// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__EXECUTABLE_HPP_
#define RCLCPP__DETAIL__EXECUTABLE_HPP_

#include <chrono>
#include <memory>
#include <mutex>

#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

class CallbackGroup;

namespace detail
{

/// What an executor can run: a subscription, service, client or timer.
/**
 * Taking and running are split: the executor takes one unit of work while it
 * holds its selection lock (so no two threads take the same unit), then runs
 * it outside the lock.
 */
class Executable
{
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  RCLCPP_PUBLIC
  virtual ~Executable();

  /// Removes one unit of ready work and returns it, or nullptr when there is none.
  virtual std::shared_ptr<void> take_ready_work(TimePoint now) = 0;

  /// Whether take_ready_work() would find work now; cheap, takes no lock where it can.
  virtual bool has_ready_work(TimePoint now) const = 0;

  /// Runs the callback for a unit returned by take_ready_work().
  virtual void execute(std::shared_ptr<void> work) = 0;

  /// When this entity will next have work without any outside event (timers only).
  RCLCPP_PUBLIC
  virtual bool next_deadline(TimePoint & deadline) const;

  /// Records the group this entity runs in; it signals that group's executor.
  RCLCPP_PUBLIC
  void set_callback_group(const std::shared_ptr<CallbackGroup> & group);

protected:
  /// Wakes the executor that serves this entity's group, if any.
  RCLCPP_PUBLIC
  void notify_executor() const;

private:
  mutable std::mutex group_mutex_;
  std::weak_ptr<CallbackGroup> group_;
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__EXECUTABLE_HPP_
