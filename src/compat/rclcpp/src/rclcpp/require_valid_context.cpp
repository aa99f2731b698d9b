// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/detail/require_valid_context.hpp"

#include <string>

#include "rclcpp/exceptions.hpp"

namespace rclcpp
{
namespace detail
{

void
require_valid_node_context(const rclcpp::Context::SharedPtr & context, const char * entity)
{
  if (!context || !context->is_valid()) {
    throw exceptions::RCLError(
      RCL_RET_NODE_INVALID, "rcl node's context is invalid",
      std::string("could not create ") + entity);
  }
}

}  // namespace detail
}  // namespace rclcpp
