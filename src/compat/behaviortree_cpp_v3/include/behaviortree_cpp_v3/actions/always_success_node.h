/*
 * A synchronous action whose every tick returns SUCCESS, so it never stays RUNNING.
 */
#pragma once

#include <string>

#include "behaviortree_cpp_v3/action_node.h"

namespace BT
{
class AlwaysSuccessNode : public SyncActionNode
{
public:
  // Takes only a name and passes an empty configuration.
  explicit AlwaysSuccessNode(const std::string& name) : SyncActionNode(name, {})
  {
    setRegistrationID("AlwaysSuccess");
  }

private:
  BT::NodeStatus tick() override
  {
    return NodeStatus::SUCCESS;
  }
};

}  // namespace BT
