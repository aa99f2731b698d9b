#pragma once

#include <string>

#include "behaviortree_cpp_v3/control_node.h"

namespace BT
{
/**
 * Two or three children: if the first succeeds the second is ticked, otherwise the third
 * (or FAILURE when there is none). The result is the result of the branch taken.
 */
class IfThenElseNode : public ControlNode
{
public:
  explicit IfThenElseNode(const std::string& name);

  ~IfThenElseNode() override = default;

  void halt() override;

private:
  BT::NodeStatus tick() override;

  size_t child_idx_;
};

}  // namespace BT
