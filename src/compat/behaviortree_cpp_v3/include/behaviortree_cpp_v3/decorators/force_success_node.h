#pragma once

#include <string>

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
/// SUCCESS whether the child succeeds or fails; RUNNING is passed on.
class ForceSuccessNode : public DecoratorNode
{
public:
  explicit ForceSuccessNode(const std::string& name);

  ~ForceSuccessNode() override = default;

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
