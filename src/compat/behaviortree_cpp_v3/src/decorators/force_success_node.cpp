/*
 * Answers SUCCESS when its child finishes, whether the child succeeded or failed, and passes
 * RUNNING through; a child answering IDLE throws.
 */
#include "behaviortree_cpp_v3/decorators/force_success_node.h"

#include "child_result.hpp"

namespace BT
{
ForceSuccessNode::ForceSuccessNode(const std::string& name) : DecoratorNode(name, {})
{
  setRegistrationID("ForceSuccess");
}

NodeStatus ForceSuccessNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::mapChildResult(child_node_->executeTick(), NodeStatus::SUCCESS,
                                NodeStatus::SUCCESS);
}

}  // namespace BT
