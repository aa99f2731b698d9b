/*
 * Condition leaves: SimpleConditionNode answers each tick with whatever its stored functor returns
 * for it.
 */
#include "behaviortree_cpp_v3/condition_node.h"

namespace BT
{
ConditionNode::ConditionNode(const std::string& name, const NodeConfiguration& config)
  : LeafNode(name, config)
{
}

SimpleConditionNode::SimpleConditionNode(const std::string& name, TickFunctor tick_functor,
                                         const NodeConfiguration& config)
  : ConditionNode(name, config), tick_functor_(std::move(tick_functor))
{
}

NodeStatus SimpleConditionNode::tick()
{
  // Unlike SimpleActionNode::tick, no status is set here before or after the call.
  return tick_functor_(*this);
}

}  // namespace BT
