/*
 * Fallback ticks its children in order until one does not fail, and remembers its place across
 * RUNNING ticks.
 */
#include "behaviortree_cpp_v3/controls/fallback_node.h"

#include "tick_children.hpp"

namespace BT
{
FallbackNode::FallbackNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("Fallback");
}

void FallbackNode::halt()
{
  // The index is rewound before the children are halted, so the next tick starts at the first
  // child.
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus FallbackNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::tickInOrder(*this, current_child_idx_, NodeStatus::FAILURE,
                             detail::OnStop::Rewind);
}

}  // namespace BT
