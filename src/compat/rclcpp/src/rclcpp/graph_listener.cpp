// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/graph_listener.hpp"

#include <memory>

#include "rclcpp/context.hpp"
#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace graph_listener
{

void
GraphListener::add_node(const rclcpp::Context & context)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (is_shutdown_) {
    throw GraphListenerShutdownError();
  }
  if (is_started_) {
    return;
  }
  if (!context.is_valid()) {
    throw exceptions::RCLError(
      RCL_RET_NOT_INIT,
      "the given context is not valid, either rcl_init() was not called or rcl_shutdown() "
      "was called.",
      "failed to initialize wait set");
  }
  is_started_ = true;
}

void
GraphListener::shutdown()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (is_started_) {
    is_shutdown_ = true;
  }
}

bool
GraphListener::is_shutdown() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return is_shutdown_;
}

}  // namespace graph_listener

namespace detail
{

NodeGraphListener::NodeGraphListener(const std::shared_ptr<rclcpp::Context> & context)
: context_(context),
  listener_(context->get_graph_listener())
{}

void
NodeGraphListener::prepare_wait()
{
  if (added_.exchange(true)) {
    return;
  }
  auto context = context_.lock();
  if (!context) {
    // The context went with its last node: nothing can be waited for.
    throw graph_listener::GraphListenerShutdownError();
  }
  listener_->add_node(*context);
}

}  // namespace detail
}  // namespace rclcpp
