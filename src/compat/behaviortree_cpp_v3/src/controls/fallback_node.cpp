#include "behaviortree_cpp_v3/controls/fallback_node.h"

namespace BT
{
FallbackNode::FallbackNode(const std::string& name)
  : ControlNode::ControlNode(name, {}), current_child_idx_(0)
{
  setRegistrationID("Fallback");
}

void FallbackNode::halt()
{
  current_child_idx_ = 0;
  ControlNode::halt();
}

NodeStatus FallbackNode::tick()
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
      case NodeStatus::SUCCESS:
        haltChildren();
        current_child_idx_ = 0;
        return child_status;
      case NodeStatus::FAILURE:
        current_child_idx_++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  // All the children returned FAILURE.
  haltChildren();
  current_child_idx_ = 0;
  return NodeStatus::FAILURE;
}

}  // namespace BT
