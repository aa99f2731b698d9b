/*
 * Sequence ticks its children in order until one does not succeed; a failure halts all children,
 * so the next tick starts over.
 */
#include "behaviortree_cpp_v3/controls/sequence_node.h"

#include "tick_children.hpp"

namespace BT
{
SequenceNode::SequenceNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("Sequence");
}

void SequenceNode::halt()
{
  // Rewound before halting, so a halted sequence restarts at its first child.
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus SequenceNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::tickInOrder(*this, current_child_idx_, NodeStatus::SUCCESS,
                             detail::OnStop::Rewind);
}

}  // namespace BT
