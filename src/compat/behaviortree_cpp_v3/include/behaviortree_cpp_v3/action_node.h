#pragma once

#include <functional>
#include <string>

#include "behaviortree_cpp_v3/leaf_node.h"

namespace BT
{
/// Base class of the actions; leaves that change the world.
class ActionNodeBase : public LeafNode
{
public:
  ActionNodeBase(const std::string& name, const NodeConfiguration& config);

  ~ActionNodeBase() override = default;

  NodeType type() const override final
  {
    return NodeType::ACTION;
  }
};

/**
 * An action that finishes within its tick: it returns SUCCESS or FAILURE.
 * Returning RUNNING is a programming error and throws LogicError.
 */
class SyncActionNode : public ActionNodeBase
{
public:
  SyncActionNode(const std::string& name, const NodeConfiguration& config);

  ~SyncActionNode() override = default;

  /// Throws LogicError if tick() returns RUNNING.
  NodeStatus executeTick() override;

  /// Nothing to interrupt in a synchronous action.
  void halt() override final
  {
    setStatus(NodeStatus::IDLE);
  }
};

/// A synchronous action whose tick is a function object, registered with
/// BehaviorTreeFactory::registerSimpleAction().
class SimpleActionNode : public SyncActionNode
{
public:
  using TickFunctor = std::function<NodeStatus(TreeNode&)>;

  SimpleActionNode(const std::string& name, TickFunctor tick_functor,
                   const NodeConfiguration& config);

  ~SimpleActionNode() override = default;

protected:
  NodeStatus tick() override final;

  TickFunctor tick_functor_;
};

}  // namespace BT
