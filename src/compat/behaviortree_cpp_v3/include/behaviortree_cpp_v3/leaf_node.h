/*
 * Base class for nodes without children; it only forwards the name and configuration to TreeNode.
 */
#pragma once

#include <string>

#include "behaviortree_cpp_v3/tree_node.h"

namespace BT
{
class LeafNode : public TreeNode
{
public:
  LeafNode(const std::string& name, const NodeConfiguration& config) : TreeNode(name, config) {}

  ~LeafNode() override = default;
};

}  // namespace BT
