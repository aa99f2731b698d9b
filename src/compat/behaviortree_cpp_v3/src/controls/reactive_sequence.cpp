#include "behaviortree_cpp_v3/controls/reactive_sequence.h"

namespace BT
{
ReactiveSequence::ReactiveSequence(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("ReactiveSequence");
}

NodeStatus ReactiveSequence::tick()
{
  size_t success_count = 0;

  setStatus(NodeStatus::RUNNING);

  for (size_t index = 0; index < childrenCount(); index++)
  {
    TreeNode* current_child_node = children_nodes_[index];
    const NodeStatus child_status = current_child_node->executeTick();

    switch (child_status)
    {
      case NodeStatus::RUNNING:
        for (size_t i = index + 1; i < childrenCount(); i++)
        {
          haltChild(i);
        }
        return NodeStatus::RUNNING;
      case NodeStatus::FAILURE:
        haltChildren();
        return NodeStatus::FAILURE;
      case NodeStatus::SUCCESS:
        success_count++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  if (success_count == childrenCount())
  {
    haltChildren();
  }
  return NodeStatus::SUCCESS;
}

}  // namespace BT
