/*
 * SequenceStar ticks its children in order; a failure halts only the failing child and those after
 * it, so the next tick retries that child without repeating earlier successes.
 */
#include "behaviortree_cpp_v3/controls/sequence_star_node.h"

#include "tick_children.hpp"

namespace BT
{
SequenceStarNode::SequenceStarNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("SequenceStar");
}

void SequenceStarNode::halt()
{
  // An explicit halt, unlike a failure, rewinds to the first child.
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus SequenceStarNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::tickInOrder(*this, current_child_idx_, NodeStatus::SUCCESS,
                             detail::OnStop::Resume);
}

}  // namespace BT
