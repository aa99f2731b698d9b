// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__EXECUTOR_HPP_
#define RCLCPP__EXECUTOR_HPP_

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/context.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/detail/wake_signal.hpp"
#include "rclcpp/executor_options.hpp"
#include "rclcpp/future_return_code.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/node.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/utilities.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

/// One unit of work that an executor took, with the group it runs in.
struct AnyExecutable
{
  std::shared_ptr<detail::Executable> entity;
  std::shared_ptr<void> work;
  rclcpp::CallbackGroup::SharedPtr callback_group;
};

/// Coordinates the order and timing of available communication tasks.
/**
 * The executor serves callback groups: those it was given and the
 * automatically added groups of the nodes it was given. Its threads sleep on
 * one condition variable that entities signal when they have work; there is
 * no polling. Shutting down the executor's context makes every spin return.
 *
 * As with rclcpp over DDS, the executor looks for new groups of its nodes
 * when a spin starts and each time it wakes: when an entity it serves has
 * work, a timer it serves is due, a callback it ran returns, or add_node(),
 * add_callback_group(), their removal counterparts (each with `notify`) or
 * cancel() wake it. Making a group, or an entity in a group it does not serve
 * yet, does not wake it; nor does adding a node or group with `notify` false.
 * Such a group is served from the next wake on, so a group made while the
 * executor sleeps waits for other work: make groups before spinning. Threads
 * that join a spin do not look on their own, as only one thread of rclcpp's
 * executor waits at a time.
 */
class Executor
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(Executor)

  /// Default constructor.
  RCLCPP_PUBLIC
  explicit Executor(const rclcpp::ExecutorOptions & options = rclcpp::ExecutorOptions());

  /// Default destructor.
  RCLCPP_PUBLIC
  virtual ~Executor();

  /// Do work periodically as it becomes available to us. Blocking call, may block indefinitely.
  virtual void
  spin() = 0;

  /// Add a callback group to an executor.
  /**
   * \throws std::runtime_error if the callback group is associated to an executor
   */
  RCLCPP_PUBLIC
  virtual void
  add_callback_group(
    rclcpp::CallbackGroup::SharedPtr group_ptr,
    rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr,
    bool notify = true);

  /// Get callback groups that belong to executor.
  RCLCPP_PUBLIC
  virtual std::vector<rclcpp::CallbackGroup::WeakPtr>
  get_all_callback_groups();

  /// Remove a callback group from the executor.
  RCLCPP_PUBLIC
  virtual void
  remove_callback_group(
    rclcpp::CallbackGroup::SharedPtr group_ptr,
    bool notify = true);

  /// Add a node to the executor.
  /**
   * \throws std::runtime_error if a node is already added to an executor
   */
  RCLCPP_PUBLIC
  virtual void
  add_node(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify = true);

  /// Convenience function which takes Node and forwards NodeBaseInterface.
  RCLCPP_PUBLIC
  virtual void
  add_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify = true);

  /// Remove a node from the executor.
  RCLCPP_PUBLIC
  virtual void
  remove_node(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify = true);

  /// Convenience function which takes Node and forwards NodeBaseInterface.
  RCLCPP_PUBLIC
  virtual void
  remove_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify = true);

  /// Add a node to executor, execute the next available unit of work, and remove the node.
  template<typename RepT = int64_t, typename T = std::milli>
  void
  spin_node_once(
    rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node,
    std::chrono::duration<RepT, T> timeout = std::chrono::duration<RepT, T>(-1))
  {
    return spin_node_once_nanoseconds(
      node,
      std::chrono::duration_cast<std::chrono::nanoseconds>(timeout)
    );
  }

  /// Add a node, complete all immediately available work, and remove the node.
  RCLCPP_PUBLIC
  void
  spin_node_some(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node);

  /// Add a node, complete all immediately available work, and remove the node.
  RCLCPP_PUBLIC
  void
  spin_node_some(std::shared_ptr<rclcpp::Node> node);

  /// Collect work once and execute all available work, optionally within a duration.
  /**
   * Each entity runs at most once; a zero max_duration means no limit.
   */
  RCLCPP_PUBLIC
  virtual void
  spin_some(std::chrono::nanoseconds max_duration = std::chrono::nanoseconds(0));

  /// Collect and execute work repeatedly within a duration or until no more work is available.
  /**
   * \throws std::invalid_argument if max_duration is less than 0.
   */
  RCLCPP_PUBLIC
  virtual void
  spin_all(std::chrono::nanoseconds max_duration);

  /// Wait for one unit of work and execute it; a negative timeout waits without limit.
  RCLCPP_PUBLIC
  virtual void
  spin_once(std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1));

  /// Spin (blocking) until the future is complete, it times out waiting, or rclcpp is interrupted.
  template<typename FutureT, typename TimeRepT = int64_t, typename TimeT = std::milli>
  FutureReturnCode
  spin_until_future_complete(
    const FutureT & future,
    std::chrono::duration<TimeRepT, TimeT> timeout = std::chrono::duration<TimeRepT, TimeT>(-1))
  {
    std::future_status status = future.wait_for(std::chrono::seconds(0));
    if (status == std::future_status::ready) {
      return FutureReturnCode::SUCCESS;
    }

    auto end_time = std::chrono::steady_clock::now();
    std::chrono::nanoseconds timeout_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      timeout);
    if (timeout_ns > std::chrono::nanoseconds::zero()) {
      end_time += timeout_ns;
    }
    std::chrono::nanoseconds timeout_left = timeout_ns;

    if (spinning.exchange(true)) {
      throw std::runtime_error("spin_until_future_complete() called while already spinning");
    }
    SpinningGuard guard(spinning);
    while (rclcpp::ok(this->context_) && spinning.load()) {
      // Do one item of work.
      spin_once_impl(timeout_left);

      // Check if the future is set, return SUCCESS if it is.
      status = future.wait_for(std::chrono::seconds(0));
      if (status == std::future_status::ready) {
        return FutureReturnCode::SUCCESS;
      }
      // If the original timeout is < 0, then this is blocking, never TIMEOUT.
      if (timeout_ns < std::chrono::nanoseconds::zero()) {
        continue;
      }
      // Otherwise check if we still have time to wait, return TIMEOUT if not.
      auto now = std::chrono::steady_clock::now();
      if (now >= end_time) {
        return FutureReturnCode::TIMEOUT;
      }
      // Subtract the elapsed time from the original timeout.
      timeout_left = std::chrono::duration_cast<std::chrono::nanoseconds>(end_time - now);
    }

    // The future did not complete before ok() returned false, return INTERRUPTED.
    return FutureReturnCode::INTERRUPTED;
  }

  /// Cancel any running spin* function, causing it to return.
  RCLCPP_PUBLIC
  void
  cancel();

  /// Returns true if the executor is currently spinning.
  RCLCPP_PUBLIC
  bool
  is_spinning();

protected:
  /// Clears the spinning flag when a spin ends, also by an exception.
  class SpinningGuard
  {
public:
    explicit SpinningGuard(std::atomic_bool & flag)
    : flag_(flag) {}
    ~SpinningGuard() {flag_.store(false);}

private:
    std::atomic_bool & flag_;
  };

  RCLCPP_PUBLIC
  void
  spin_node_once_nanoseconds(
    rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node,
    std::chrono::nanoseconds timeout);

  /// Takes the next ready unit of work, waiting for one up to `timeout` (negative: no limit).
  /**
   * \return false when the timeout passed, the executor was cancelled or the context shut down.
   */
  RCLCPP_PUBLIC
  bool
  get_next_executable(
    AnyExecutable & any_executable,
    std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1));

  /// Runs a unit of work and frees its group for the next one.
  RCLCPP_PUBLIC
  void
  execute_any_executable(AnyExecutable & any_exec);

  RCLCPP_PUBLIC
  void
  spin_once_impl(std::chrono::nanoseconds timeout);

  /// Makes the next scan for work look for new groups of the nodes too.
  /**
   * Every spin calls it as it starts; waking and the end of a callback do it
   * within the executor.
   */
  RCLCPP_PUBLIC
  void
  look_for_new_groups();

  RCLCPP_PUBLIC
  void
  spin_some_impl(std::chrono::nanoseconds max_duration, bool exhaustive);

  /// Spinning state, used to prevent multi threaded calls to spin and to cancel blocking spins.
  std::atomic_bool spinning;

  /// The context associated with this executor.
  std::shared_ptr<rclcpp::Context> context_;

private:
  RCLCPP_DISABLE_COPY(Executor)

  using TimePoint = std::chrono::steady_clock::time_point;
  using Keep = std::vector<std::shared_ptr<void>>;

  struct NodeRecord
  {
    std::weak_ptr<rclcpp::node_interfaces::NodeBaseInterface> node;
    /// The node's group generation when its groups were last looked at.
    uint64_t groups_seen;
  };

  struct GroupRecord
  {
    rclcpp::CallbackGroup::WeakPtr group;
    bool from_node;
    /// Whether the group's entities wake the executor: only once a scan has
    /// seen the group, as a DDS wait set holds only what it was built with.
    bool armed;
  };

  // All below run with wake_->mutex held.
  void collect_node_groups(Keep & keep);
  bool take_ready(
    AnyExecutable & any_executable, TimePoint now, TimePoint & next_deadline, Keep & keep,
    const std::set<const detail::Executable *> * skip, bool * more_work = nullptr);

  std::shared_ptr<detail::WakeSignal> wake_;
  /// Set by every wake and every finished callback, cleared by the scan that looks.
  std::atomic_bool look_for_groups_{true};
  rclcpp::OnShutdownCallbackHandle shutdown_callback_handle_;
  std::vector<NodeRecord> nodes_;
  std::vector<GroupRecord> groups_;
  std::multiset<TimePoint> timed_waits_;
};

}  // namespace rclcpp

#endif  // RCLCPP__EXECUTOR_HPP_
