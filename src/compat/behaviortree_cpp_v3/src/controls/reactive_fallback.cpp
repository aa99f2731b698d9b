/*
 * ReactiveFallback ticks its children again from the first on every tick and stops at the first
 * one that does not fail.
 */
#include "behaviortree_cpp_v3/controls/reactive_fallback.h"

#include "tick_children.hpp"

namespace BT
{
ReactiveFallback::ReactiveFallback(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("ReactiveFallback");
}

NodeStatus ReactiveFallback::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::tickReactively(*this, NodeStatus::FAILURE);
}

}  // namespace BT
