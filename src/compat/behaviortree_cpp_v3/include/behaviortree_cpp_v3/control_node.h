#pragma once

#include <string>
#include <vector>

#include "behaviortree_cpp_v3/tree_node.h"

namespace BT
{
/// Base class of the nodes with one or more children (Sequence, Fallback, ...).
/// The children are owned by the Tree; a control node only refers to them.
class ControlNode : public TreeNode
{
protected:
  std::vector<TreeNode*> children_nodes_;

public:
  ControlNode(const std::string& name, const NodeConfiguration& config);

  ~ControlNode() override = default;

  void addChild(TreeNode* child);

  size_t childrenCount() const;

  const std::vector<TreeNode*>& children() const;

  const TreeNode* child(size_t index) const
  {
    return children().at(index);
  }

  /// Halts the children and goes back to IDLE.
  void halt() override;

  void haltChildren();

  /// Halts child i if it is RUNNING and sets it to IDLE.
  void haltChild(size_t i);

  NodeType type() const override final
  {
    return NodeType::CONTROL;
  }
};

}  // namespace BT
