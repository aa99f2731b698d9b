/*
 * Answers FAILURE when its child finishes, whether the child succeeded or failed, and passes
 * RUNNING through; a child answering IDLE throws.
 */
#include "behaviortree_cpp_v3/decorators/force_failure_node.h"

#include "child_result.hpp"

namespace BT
{
ForceFailureNode::ForceFailureNode(const std::string& name) : DecoratorNode(name, {})
{
  setRegistrationID("ForceFailure");
}

NodeStatus ForceFailureNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::mapChildResult(child_node_->executeTick(), NodeStatus::FAILURE,
                                NodeStatus::FAILURE);
}

}  // namespace BT
