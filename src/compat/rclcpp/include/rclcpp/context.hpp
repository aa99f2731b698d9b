// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__CONTEXT_HPP_
#define RCLCPP__CONTEXT_HPP_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "rclcpp/graph_listener.hpp"
#include "rclcpp/init_options.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

namespace detail
{
struct RosArguments;
}  // namespace detail

/// Thrown when init is called on an already initialized context.
class ContextAlreadyInitialized : public std::runtime_error
{
public:
  ContextAlreadyInitialized()
  : std::runtime_error("context is already initialized") {}
};

class Context;

struct OnShutdownCallbackHandle
{
  friend class Context;

public:
  using OnShutdownCallbackType = std::function<void ()>;

private:
  std::weak_ptr<OnShutdownCallbackType> callback;
};

/// Context which encapsulates shared state between nodes and other similar entities.
/**
 * One context is one init/shutdown cycle of the in-process ROS graph: it holds
 * the parsed global ROS arguments, and its shutdown wakes every executor and
 * sleep that depends on it.
 */
class Context : public std::enable_shared_from_this<Context>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(Context)

  RCLCPP_PUBLIC
  Context();

  RCLCPP_PUBLIC
  virtual
  ~Context();

  /// Initialize the context, and the underlying elements like the rcl context.
  /**
   * \throws ContextAlreadyInitialized if called while the context is valid
   * \throws exceptions::UnknownROSArgsError for unknown ROS arguments
   * \throws exceptions::RCLInvalidROSArgsError for malformed ROS arguments or parameter files
   */
  RCLCPP_PUBLIC
  virtual
  void
  init(
    int argc,
    char const * const * argv,
    const rclcpp::InitOptions & init_options = rclcpp::InitOptions());

  /// Return true if the context is valid, otherwise false.
  RCLCPP_PUBLIC
  bool
  is_valid() const;

  RCLCPP_PUBLIC
  const rclcpp::InitOptions &
  get_init_options() const;

  RCLCPP_PUBLIC
  rclcpp::InitOptions
  get_init_options();

  RCLCPP_PUBLIC
  size_t
  get_domain_id() const;

  /// Return the shutdown reason, or empty string if not shutdown.
  RCLCPP_PUBLIC
  std::string
  shutdown_reason() const;

  /// Shutdown the context, making it uninitialized and therefore invalid for derived entities.
  /**
   * Runs the on-shutdown callbacks and wakes every executor and sleep of this context.
   * \return true if shutdown was successful, false if context was already shutdown
   */
  RCLCPP_PUBLIC
  virtual
  bool
  shutdown(const std::string & reason);

  using OnShutdownCallback = OnShutdownCallbackHandle::OnShutdownCallbackType;

  /// Add a on_shutdown callback to be called when shutdown is called for this context.
  RCLCPP_PUBLIC
  virtual
  OnShutdownCallback
  on_shutdown(OnShutdownCallback callback);

  RCLCPP_PUBLIC
  virtual
  OnShutdownCallbackHandle
  add_on_shutdown_callback(OnShutdownCallback callback);

  RCLCPP_PUBLIC
  virtual
  bool
  remove_on_shutdown_callback(const OnShutdownCallbackHandle & callback_handle);

  RCLCPP_PUBLIC
  std::vector<OnShutdownCallback>
  get_on_shutdown_callbacks() const;

  /// Sleep for a given period of time or until shutdown() is called.
  /**
   * \return true if the condition variable did not timeout, i.e. you were interrupted.
   */
  RCLCPP_PUBLIC
  bool
  sleep_for(const std::chrono::nanoseconds & nanoseconds);

  /// Interrupt any blocking sleep_for calls, causing them to return immediately and return true.
  RCLCPP_PUBLIC
  virtual
  void
  interrupt_all_sleep_for();

  /// The ROS arguments given to init; nodes take their overrides and remaps from it.
  RCLCPP_PUBLIC
  std::shared_ptr<const detail::RosArguments>
  get_global_arguments() const;

  /// The graph listener of the current init cycle; each init makes a new one.
  RCLCPP_PUBLIC
  graph_listener::GraphListener::SharedPtr
  get_graph_listener() const;

private:
  mutable std::mutex mutex_;
  bool valid_{false};
  std::string shutdown_reason_;
  rclcpp::InitOptions init_options_;
  std::shared_ptr<const detail::RosArguments> global_arguments_;
  std::vector<std::shared_ptr<OnShutdownCallback>> on_shutdown_callbacks_;
  graph_listener::GraphListener::SharedPtr graph_listener_;

  std::mutex interrupt_mutex_;
  std::condition_variable interrupt_condition_variable_;
  uint64_t interrupt_generation_{0};
};

/// Return a copy of the list of context shared pointers.
RCLCPP_PUBLIC
std::vector<Context::SharedPtr>
get_contexts();

}  // namespace rclcpp

#endif  // RCLCPP__CONTEXT_HPP_
