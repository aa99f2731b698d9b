#include "behaviortree_cpp_v3/controls/sequence_node.h"

namespace BT
{
SequenceNode::SequenceNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("Sequence");
}

void SequenceNode::halt()
{
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus SequenceNode::tick()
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
        // Reset on failure: the next tick starts from the first child.
        haltChildren();
        current_child_idx_ = 0;
        return child_status;
      case NodeStatus::SUCCESS:
        current_child_idx_++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  // All the children returned SUCCESS.
  haltChildren();
  current_child_idx_ = 0;
  return NodeStatus::SUCCESS;
}

}  // namespace BT
