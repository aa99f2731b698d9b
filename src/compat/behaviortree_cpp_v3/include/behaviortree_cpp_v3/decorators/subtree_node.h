#pragma once

#include <string>

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
/**
 * The root of a tree included with <SubTree ID="..."/>. It only ticks its child; the
 * blackboard isolation and the port remapping are set up when the tree is built: each
 * attribute other than ID, name and __shared_blackboard maps an entry of the subtree
 * (attribute name) to an entry of the parent (attribute value, written plainly), and
 * __shared_blackboard="true" makes the subtree use the parent's blackboard.
 */
class SubtreeNode : public DecoratorNode
{
public:
  explicit SubtreeNode(const std::string& name);

  ~SubtreeNode() override = default;

  NodeType type() const override final
  {
    return NodeType::SUBTREE;
  }

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
