// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__GRAPH_LISTENER_HPP_
#define RCLCPP__GRAPH_LISTENER_HPP_

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "rclcpp/macros.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{

class Context;

namespace graph_listener
{

/// Thrown when a function is called on a GraphListener that is already shutdown.
class GraphListenerShutdownError : public std::runtime_error
{
public:
  GraphListenerShutdownError()
  : std::runtime_error("GraphListener already shutdown") {}
};

/// Follows graph changes for the nodes of one context, from init to shutdown.
/**
 * The in-process graph needs no thread to follow it; what remains of
 * rclcpp's listener is its life: it starts when the first node of the
 * context waits for a graph change (a client waiting for its service), and a
 * started listener ends for good at the context's shutdown. That life decides
 * how a wait for a service that begins after shutdown ends.
 */
class GraphListener
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(GraphListener)

  GraphListener() = default;

  /// Adds a node, starting the listener if it has not started yet.
  /**
   * \throws GraphListenerShutdownError if the listener started and its
   *   context has shut down since
   * \throws exceptions::RCLError (RCL_RET_NOT_INIT) if the context is shut
   *   down and the listener never started: it cannot make its wait set
   */
  RCLCPP_PUBLIC
  void
  add_node(const rclcpp::Context & context);

  /// Ends a started listener; one that never started stays as it is.
  RCLCPP_PUBLIC
  void
  shutdown();

  RCLCPP_PUBLIC
  bool
  is_shutdown() const;

private:
  RCLCPP_DISABLE_COPY(GraphListener)

  mutable std::mutex mutex_;
  bool is_started_{false};
  bool is_shutdown_{false};
};

}  // namespace graph_listener

namespace detail
{

/// A node's part in its context's graph listener, shared by the node's clients.
/**
 * rclcpp adds a node to the listener at the node's first wait for a graph
 * change and never again, even when that first attempt threw. So after
 * shutdown a node's first wait throws, while a node that waited before
 * shutdown just sees the wait end unsuccessfully.
 */
class NodeGraphListener
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(NodeGraphListener)

  /// Takes the listener of the context's current init cycle.
  RCLCPP_PUBLIC
  explicit NodeGraphListener(const std::shared_ptr<rclcpp::Context> & context);

  /// Called before a wait for a graph change; the node's first call adds it to the listener.
  /**
   * \throws what GraphListener::add_node() throws, on the first call only
   */
  RCLCPP_PUBLIC
  void
  prepare_wait();

private:
  RCLCPP_DISABLE_COPY(NodeGraphListener)

  std::weak_ptr<rclcpp::Context> context_;
  std::shared_ptr<graph_listener::GraphListener> listener_;
  std::atomic_bool added_{false};
};

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__GRAPH_LISTENER_HPP_
