#include "behaviortree_cpp_v3/controls/reactive_fallback.h"

namespace BT
{
ReactiveFallback::ReactiveFallback(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("ReactiveFallback");
}

NodeStatus ReactiveFallback::tick()
{
  size_t failures_count = 0;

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
        failures_count++;
        break;
      case NodeStatus::SUCCESS:
        haltChildren();
        return NodeStatus::SUCCESS;
      case NodeStatus::IDLE:
        throw LogicError("A child node must never return IDLE");
    }
  }

  if (failures_count == childrenCount())
  {
    haltChildren();
  }
  return NodeStatus::FAILURE;
}

}  // namespace BT
