/*
 * Swaps its child's SUCCESS and FAILURE, passes RUNNING through, and throws if the child answers
 * IDLE.
 */
#include "behaviortree_cpp_v3/decorators/inverter_node.h"

#include "child_result.hpp"

namespace BT
{
InverterNode::InverterNode(const std::string& name) : DecoratorNode(name, {})
{
  setRegistrationID("Inverter");
}

NodeStatus InverterNode::tick()
{
  setStatus(NodeStatus::RUNNING);
  return detail::mapChildResult(child_node_->executeTick(), NodeStatus::FAILURE,
                                NodeStatus::SUCCESS);
}

}  // namespace BT
