/*
 * Ticks the first child as a condition, then the second child on SUCCESS or the optional third on
 * FAILURE; child_idx_ remembers the chosen branch while it is RUNNING.
 */
#include "behaviortree_cpp_v3/controls/if_then_else_node.h"

#include <stdexcept>

namespace BT
{
IfThenElseNode::IfThenElseNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), child_idx_(0)
{
  setRegistrationID("IfThenElse");
}

void IfThenElseNode::halt()
{
  child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus IfThenElseNode::tick()
{
  const size_t children_count = children_nodes_.size();

  if (children_count != 2 && children_count != 3)
  {
    // A std::logic_error, not a BT::LogicError, as in the library.
    throw std::logic_error("IfThenElseNode must have either 2 or 3 children");
  }

  setStatus(NodeStatus::RUNNING);

  // The condition is ticked only at index 0; a branch left RUNNING is ticked again directly,
  // without checking the condition again.
  if (child_idx_ == 0)
  {
    const NodeStatus condition_status = children_nodes_[0]->executeTick();

    if (condition_status == NodeStatus::RUNNING)
    {
      return condition_status;
    }
    if (condition_status == NodeStatus::SUCCESS)
    {
      child_idx_ = 1;
    }
    else if (condition_status == NodeStatus::FAILURE)
    {
      if (children_count == 3)
      {
        child_idx_ = 2;
      }
      else
      {
        // With no else branch, a failed condition is the node's answer and no child is halted.
        return condition_status;
      }
    }
  }

  if (child_idx_ > 0)
  {
    const NodeStatus status = children_nodes_[child_idx_]->executeTick();
    if (status == NodeStatus::RUNNING)
    {
      return NodeStatus::RUNNING;
    }
    // A finished branch halts every child and rewinds to the condition for the next tick.
    haltChildren();
    child_idx_ = 0;
    return status;
  }

  // Reached when the condition answers IDLE, which leaves child_idx_ at 0.
  throw LogicError("Something unexpected happened in IfThenElseNode");
}

}  // namespace BT
