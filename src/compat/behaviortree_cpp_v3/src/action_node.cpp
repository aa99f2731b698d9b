/*
 * Leaf actions: a synchronous action runs the base tick and throws if it answers RUNNING, and a
 * simple action, itself synchronous, hands each tick to a stored functor.
 */
#include "behaviortree_cpp_v3/action_node.h"

namespace BT
{
ActionNodeBase::ActionNodeBase(const std::string& name, const NodeConfiguration& config)
  : LeafNode(name, config)
{
}

SyncActionNode::SyncActionNode(const std::string& name, const NodeConfiguration& config)
  : ActionNodeBase(name, config)
{
}

NodeStatus SyncActionNode::executeTick()
{
  auto stat = ActionNodeBase::executeTick();
  if (stat == NodeStatus::RUNNING)
  {
    throw LogicError("SyncActionNode MUST never return RUNNING");
  }
  return stat;
}

SimpleActionNode::SimpleActionNode(const std::string& name, TickFunctor tick_functor,
                                   const NodeConfiguration& config)
  : SyncActionNode(name, config), tick_functor_(std::move(tick_functor))
{
}

NodeStatus SimpleActionNode::tick()
{
  NodeStatus prev_status = status();
  if (prev_status == NodeStatus::IDLE)
  {
    // A first tick from IDLE marks the node RUNNING before the functor runs, so the functor never
    // sees IDLE; the status is set again only if the functor's answer differs.
    setStatus(NodeStatus::RUNNING);
    prev_status = NodeStatus::RUNNING;
  }
  NodeStatus status = tick_functor_(*this);
  if (status != prev_status)
  {
    setStatus(status);
  }
  return status;
}

}  // namespace BT
