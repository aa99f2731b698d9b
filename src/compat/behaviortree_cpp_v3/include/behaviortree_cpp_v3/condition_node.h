#pragma once

#include <functional>
#include <string>

#include "behaviortree_cpp_v3/leaf_node.h"

namespace BT
{
/// A leaf that tests something and answers SUCCESS or FAILURE.
class ConditionNode : public LeafNode
{
public:
  ConditionNode(const std::string& name, const NodeConfiguration& config);

  ~ConditionNode() override = default;

  /// A condition has nothing to interrupt.
  void halt() override final
  {
    setStatus(NodeStatus::IDLE);
  }

  NodeType type() const override final
  {
    return NodeType::CONDITION;
  }
};

/// A condition whose tick is a function object, registered with
/// BehaviorTreeFactory::registerSimpleCondition().
class SimpleConditionNode : public ConditionNode
{
public:
  using TickFunctor = std::function<NodeStatus(TreeNode&)>;

  SimpleConditionNode(const std::string& name, TickFunctor tick_functor,
                      const NodeConfiguration& config);

  ~SimpleConditionNode() override = default;

protected:
  NodeStatus tick() override final;

  TickFunctor tick_functor_;
};

}  // namespace BT
