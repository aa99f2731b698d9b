// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__MIDDLEWARE_LIFETIME_HPP_
#define RCLCPP__DETAIL__MIDDLEWARE_LIFETIME_HPP_

#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{
namespace detail
{

/// Starts the in-process middleware's life, once per process, at the first node.
/**
 * DDS middlewares keep process-wide singletons that they make with their
 * first participant, that is with the first node. Made later than any global
 * or static object that holds a node, they are destroyed before it at exit;
 * the default middleware of ROS 2 Humble then crashes in the destructor of
 * such a node or of its publishers, subscriptions, services or clients. The
 * stand-in keeps a static of its own made at the same moment, so that the
 * same mistake ends the process here too, with a message that says what to do.
 */
RCLCPP_PUBLIC
void
middleware_started();

/// Aborts the process if the middleware's statics are already gone.
/**
 * Called by the destructors of nodes and of the entities whose destruction
 * reaches into the middleware. Timers, callback groups and executors do not
 * call it: they outlive the middleware harmlessly, as with Humble.
 * \param entity what is being destroyed, e.g. "node"
 * \param name its name, e.g. the node's fully qualified name
 */
RCLCPP_PUBLIC
void
abort_if_middleware_gone(const char * entity, const char * name);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__MIDDLEWARE_LIFETIME_HPP_
