#pragma once

#include <string>

#include "behaviortree_cpp_v3/decorator_node.h"

namespace BT
{
/// SUCCESS when the child fails and FAILURE when it succeeds; RUNNING is passed on.
class InverterNode : public DecoratorNode
{
public:
  explicit InverterNode(const std::string& name);

  ~InverterNode() override = default;

private:
  BT::NodeStatus tick() override;
};

}  // namespace BT
