/*
 * A synchronous action whose every tick returns FAILURE, so it never stays RUNNING.
 */
#pragma once

#include <string>

#include "behaviortree_cpp_v3/action_node.h"

namespace BT
{
class AlwaysFailureNode : public SyncActionNode
{
public:
  // Takes only a name and passes an empty configuration.
  explicit AlwaysFailureNode(const std::string& name) : SyncActionNode(name, {})
  {
    setRegistrationID("AlwaysFailure");
  }

private:
  BT::NodeStatus tick() override
  {
    return NodeStatus::FAILURE;
  }
};

}  // namespace BT
