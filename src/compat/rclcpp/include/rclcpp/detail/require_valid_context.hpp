// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#ifndef RCLCPP__DETAIL__REQUIRE_VALID_CONTEXT_HPP_
#define RCLCPP__DETAIL__REQUIRE_VALID_CONTEXT_HPP_

#include "rclcpp/context.hpp"
#include "rclcpp/visibility_control.hpp"

namespace rclcpp
{
namespace detail
{

/// Refuses an entity of a node whose context is shut down, as rcl does.
/**
 * \param context the node's context
 * \param entity the entity as rcl names it: "publisher", "subscription",
 *   "service" or "client"
 * \throws exceptions::RCLError (RCL_RET_NODE_INVALID) "could not create
 *   <entity>: rcl node's context is invalid"
 */
RCLCPP_PUBLIC
void
require_valid_node_context(const rclcpp::Context::SharedPtr & context, const char * entity);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__REQUIRE_VALID_CONTEXT_HPP_
