// Copyright 2024 Brimvale robot software. Licensed under the Apache License 2.0.
#include "rclcpp/contexts/default_context.hpp"

namespace rclcpp
{
namespace contexts
{

DefaultContext::DefaultContext()
{}

DefaultContext::SharedPtr
get_global_default_context()
{
  static DefaultContext::SharedPtr default_context = DefaultContext::make_shared();
  return default_context;
}

}  // namespace contexts
}  // namespace rclcpp
