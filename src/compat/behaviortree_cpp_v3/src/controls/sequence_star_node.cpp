#include "behaviortree_cpp_v3/controls/sequence_star_node.h"

namespace BT
{
SequenceStarNode::SequenceStarNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("SequenceStar");
}

void SequenceStarNode::halt()
{
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus SequenceStarNode::tick()
{
  const size_t children_count = children_nodes_.size();

  setStatus(NodeStatus::RUNNING);

  while (current_child_idx_ < children_count)
  {
    TreeNode* current_child_node = children_nodes_[current_child_idx_];
    const NodeStatus child_status = current_child_node->executeTick();

    switch (child_status)
    {
      case NodeStatus::RUNNING:
        return child_status;
      case NodeStatus::FAILURE:
        // Do not rewind: the failed child is ticked again next time.
        for (size_t i = current_child_idx_; i < childrenCount(); i++)
        {
          haltChild(i);
        }
        return child_status;
      case NodeStatus::SUCCESS:
        current_child_idx_++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  haltChildren();
  current_child_idx_ = 0;
  return NodeStatus::SUCCESS;
}

}  // namespace BT
