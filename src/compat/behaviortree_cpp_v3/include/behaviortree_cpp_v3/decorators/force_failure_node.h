#pragma once

#include <string>

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
/// FAILURE whether the child succeeds or fails; RUNNING is passed on.
class ForceFailureNode : public DecoratorNode
{
public:
  explicit ForceFailureNode(const std::string& name);

  ~ForceFailureNode() override = default;

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
