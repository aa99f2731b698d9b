#pragma once

#include <string>

#include "behaviortree_cpp_v3/tree_node.h"

namespace BT
{
/// Base class of the nodes with exactly one child (Inverter, Repeat, SubTree, ...).
class DecoratorNode : public TreeNode
{
protected:
  TreeNode* child_node_;

public:
  DecoratorNode(const std::string& name, const NodeConfiguration& config);

  ~DecoratorNode() override = default;

  void setChild(TreeNode* child);

  const TreeNode* child() const;

  TreeNode* child();

  /// Halts the child and goes back to IDLE.
  void halt() override;

  /// Halts the child if it is RUNNING and sets it to IDLE.
  void haltChild();

  /// Same as haltChild().
  void resetChild();

  NodeType type() const override
  {
    return NodeType::DECORATOR;
  }

  /// Ticks the decorator; a child that has finished is set back to IDLE.
  NodeStatus executeTick() override;
};

}  // namespace BT
